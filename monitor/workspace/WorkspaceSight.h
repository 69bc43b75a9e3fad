// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace lullwick {

/// How much of the desktop's apps a workspace can see. Anything but `complete` means tidying
/// would miss apps, and the program says so instead of claiming that all is well.
enum class WorkspaceSight {
    /// Every app of the session is seen.
    complete,
    /// Only older (X11, through XWayland) apps are seen on a Wayland session.
    olderAppsOnly,
    /// A Wayland desktop for which Lullwick has no way to see other apps' windows.
    unsupportedDesktop,
    /// The compositor offers the window list only to permitted programs, and Lullwick is not
    /// one (KWin without the installed desktop file's grant).
    notPermitted,
    /// GNOME without Lullwick's shell extension installed.
    extensionMissing,
    /// GNOME with Lullwick's shell extension installed but not running (switched off, or not
    /// loaded until the next login).
    extensionDisabled,
    /// GNOME refused Lullwick's shell extension as out of date: it lists no GNOME version of
    /// this one.
    extensionOutOfDate,
    /// GNOME refused Lullwick's shell extension because it failed to load or start.
    extensionFailed,
    /// The connection to the desktop went away; the last known state is kept.
    lost,
};

} // namespace lullwick
