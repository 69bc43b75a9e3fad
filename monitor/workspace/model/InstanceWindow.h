// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AppIdentity.h"

#include <QString>
#include <optional>

namespace lullwick {

/// One top-level window as a backend hands it to the instance model, its app already named.
struct InstanceWindow {
    /// Unique among the backend's windows while it exists.
    quint64 id = 0;
    /// The client connection that made it, where the desktop tells; 0 where it does not. Windows
    /// without a known process form one instance per client and app ID.
    quint64 client = 0;
    /// -1 when not known.
    qint32 processIdentifier = -1;
    QString appId;
    std::optional<QString> displayName;
    /// How surely `appId` names the app; a window whose ID is weaker than an installed one
    /// joins the app its process's other windows name.
    AppIdentity::Strength strength = AppIdentity::Strength::installed;
    /// The desktop tells windows' processes but has not told this one's yet: until it does,
    /// the window is no app of its own (it belongs to the app of the window it is a dialog of).
    bool processPending = false;
    /// The window this one is a dialog of (transient for, or child of); 0 for none.
    quint64 parent = 0;
    /// Managed by the desktop now. A window that is not (X11: left `_NET_CLIENT_LIST` but not
    /// destroyed) joins no new instance, yet keeps an instance without a process alive.
    bool listed = true;
    bool normalType = true;
    bool skipTaskbar = false;
    bool minimized = false;
    /// It can be asked to close (X11: it takes WM_DELETE_WINDOW).
    bool closeable = true;

    /// Shown in the taskbar.
    bool isRegular() const { return listed && normalType && !skipTaskbar; }
};

} // namespace lullwick
