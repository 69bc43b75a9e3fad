// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "monitor/workspace/Workspace.h"
#include "monitor/workspace/catalog/DesktopEntryCatalog.h"
#include "monitor/workspace/session/SessionEnvironment.h"
#include "monitor/workspace/session/WorkspaceBackend.h"
#include "monitor/workspace/xwayland/XwaylandClients.h"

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
/// Each desktop backend offers its entries from its own folder, and `standardBackends()` lists
/// them here, in order of preference.
class WorkspaceFactory {
public:
    using Context = WorkspaceContext;
    using Backend = WorkspaceBackend;
    using Make = WorkspaceBackend::Make;
    /// The session's XWayland; null when it is not running.
    using MakeXwayland = std::function<std::unique_ptr<XwaylandClients>(const Context&)>;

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
