// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace lullwick {

/// What the session says about itself in its environment, read once at start and passed on as
/// values so that every choice made from it can be tested.
struct SessionEnvironment {
    /// $WAYLAND_DISPLAY; empty when unset.
    QString waylandDisplay;
    /// $DISPLAY; empty when unset.
    QString x11Display;
    /// $XDG_SESSION_TYPE ("wayland", "x11", "tty", ...); empty when unset.
    QString sessionType;
    /// $XDG_CURRENT_DESKTOP split at ':' ("KDE", "GNOME", "sway", ...), in its order.
    QStringList currentDesktops;
    /// $SWAYSOCK, sway's IPC socket; empty when unset.
    QString swaySocket = {};

    /// The environment of this process.
    static SessionEnvironment fromProcess();

    /// A Wayland session: the session says so, or names a Wayland display without calling
    /// itself X11.
    bool isWayland() const;
    /// Whether one of the session's desktop names is `name`, compared without regard to case.
    bool isDesktop(const QString& name) const;
};

} // namespace lullwick
