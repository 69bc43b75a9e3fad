// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DesktopEntryCatalog.h"
#include "SessionEnvironment.h"
#include "Workspace.h"
#include "xwayland/XwaylandClients.h"

#include <QList>
#include <functional>
#include <memory>
#include <optional>

namespace lullwick {

/// Picks the workspace for the session, in one place:
///
/// - on a Wayland session, the first of the desktop's own backends that names one of the
///   session's desktops and can be made (the compositor offers what it needs), then the first
///   backend for any desktop that can be made;
/// - failing that, the X11 workspace when an X display opens: complete on an X11 session, only
///   the older (XWayland) apps on a Wayland one;
/// - failing that, a workspace that lists no app and says why (`unsupportedDesktop` on
///   Wayland, `lost` on an X11 session whose display would not open).
///
/// A Wayland workspace that lists its windows over the desktop's protocol is handed the
/// session's XWayland, so that no close request gets an X11 client killed.
///
/// A desktop backend adds itself to `standardBackends()` with one entry.
class WorkspaceFactory {
public:
    /// What every backend may need to make its workspace; all references outlive it.
    struct Context {
        const SessionEnvironment& session;
        const DesktopEntryCatalog& catalog;
        std::optional<QString> ownBundleIdentifier;
    };
    using Make = std::function<std::unique_ptr<Workspace>(const Context&)>;
    /// The session's XWayland; null when it is not running.
    using MakeXwayland = std::function<std::unique_ptr<XwaylandClients>(const Context&)>;

    /// One desktop's own backend.
    struct Backend {
        /// Shown nowhere; names the backend in tests and reports.
        QString name;
        /// The $XDG_CURRENT_DESKTOP names it serves (any one of them, without regard to case);
        /// empty: any Wayland desktop whose compositor offers its protocol, tried after the
        /// backends of the named desktops.
        QStringList desktops;
        /// Makes the workspace; null when the compositor does not offer what it needs.
        Make make;
    };

    /// `x11` opens the X11 workspace on the session's display; null when it cannot. `xwayland`
    /// reaches the session's XWayland from a Wayland one.
    WorkspaceFactory(QList<Backend> backends, Make x11, MakeXwayland xwayland = {});

    /// The backends Lullwick ships, in order of preference, and the X11 workspace on $DISPLAY.
    static WorkspaceFactory standard();
    static QList<Backend> standardBackends();

    /// The workspace for the session. Never null.
    std::unique_ptr<Workspace> create(const Context& context) const;

private:
    std::unique_ptr<Workspace> createForWayland(const Context& context) const;

    QList<Backend> backends_;
    Make x11_;
    MakeXwayland xwayland_;
};

} // namespace lullwick
