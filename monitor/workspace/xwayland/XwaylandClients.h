// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>

namespace lullwick {

/// What the session's XWayland tells about the X11 top-level windows of one process. A Wayland
/// compositor turns a close request for a window of an X11 client that does not take
/// WM_DELETE_WINDOW into a kill of that client, so a close may only go where this says it is
/// safe. Used on the main thread only; an answer costs no wait for the X server.
class XwaylandClients {
public:
    enum class Windows {
        /// Not known yet: the first reading, or a change still on its way from the X server.
        unknown,
        /// No X11 top-level window: a native Wayland client.
        none,
        /// Each of them takes WM_DELETE_WINDOW.
        takeDelete,
        /// At least one does not.
        lackDelete,
    };

    XwaylandClients() = default;
    XwaylandClients(const XwaylandClients&) = delete;
    XwaylandClients& operator=(const XwaylandClients&) = delete;
    virtual ~XwaylandClients() = default;

    /// The top-level windows of the process; `none` once XWayland is gone (its clients went
    /// with it), `unknown` while a window whose process is not known lacks the protocol.
    virtual Windows ofProcess(qint32 processIdentifier) = 0;
    /// The top-level windows whose app ID on Wayland may be `appId` (their WM_CLASS instance or
    /// class, GTK application ID or KDE desktop file name), for a Wayland window whose process
    /// the compositor does not tell.
    virtual Windows ofAppId(const QString& appId) = 0;
    /// The server went away; a new one (a compositor restarts a crashed XWayland) needs a new
    /// connection.
    virtual bool isLost() const = 0;
};

} // namespace lullwick
