// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>

namespace lullwick {

/// What a desktop tells about one top-level window, as plain values. A source fills in what
/// its protocol carries and leaves the rest at the defaults.
struct ToplevelWindow {
    /// Unique among the source's windows and never reused while the source lives.
    quint64 id = 0;
    /// The app ID the compositor knows the window by (Wayland `app_id`; from an older GNOME
    /// extension, the shell's own desktop ID where it has one); empty when it has none.
    QString appId;
    /// The desktop ID the compositor itself gives the window's app (GNOME Shell's app
    /// tracking); empty where it has none or does not tell.
    QString compositorAppId;
    /// The GTK application ID, where the desktop reports it.
    QString gtkApplicationId;
    /// The KDE desktop-file name, where the desktop reports it.
    QString kdeDesktopFile;
    /// The app ID the sandbox records, where the desktop reports it; otherwise it is read from
    /// the process.
    QString sandboxAppId;
    QString title;
    /// -1 when the protocol does not tell.
    qint32 processIdentifier = -1;
    /// The desktop tells windows' processes and will tell this one's, but has not yet.
    bool processPending = false;
    /// The window this one is a dialog of (transient for, or child of); 0 for none.
    quint64 parent = 0;
    /// Shown in the taskbar: a normal window (not a dialog, menu or panel type) ...
    bool normalType = true;
    /// ... that does not ask to be left out of it.
    bool skipTaskbar = false;
    /// Has the keyboard focus / is the active window.
    bool active = false;
    /// Minimised, or put out of sight the desktop's own way (sway's scratchpad).
    bool minimized = false;
    /// The window can be asked to close.
    bool closeable = true;

    friend bool operator==(const ToplevelWindow&, const ToplevelWindow&) = default;
};

} // namespace lullwick
