// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/app/SightText.h"

namespace lullwick {

// Maps how much of the session can be seen to the words the interface shows: a short line, a
// longer notice, a button label, and a title and description for the list. The methods are plain
// lookups without state, and tr runs at each call, so the words follow the translator installed at
// that time. An empty result means there is nothing to say. Two of the switches name their cases
// without a default, which lets a compiler warn about a value left out; the two for the running
// list fall back to a default instead.
QString SightText::statusLine(WorkspaceSight sight) {
    switch (sight) {
    case WorkspaceSight::complete:
        return {};
    case WorkspaceSight::olderAppsOnly:
        return tr("Only older (X11) apps are seen");
    case WorkspaceSight::unsupportedDesktop:
        return tr("No apps can be seen on this desktop");
    case WorkspaceSight::notPermitted:
        return tr("KDE has not let Lullwick see apps");
    case WorkspaceSight::extensionMissing:
        return tr("GNOME extension missing: no apps seen");
    case WorkspaceSight::extensionDisabled:
        return tr("GNOME extension off: no apps seen");
    case WorkspaceSight::extensionOutOfDate:
        return tr("GNOME extension refused (out of date): no apps seen");
    case WorkspaceSight::extensionFailed:
        return tr("GNOME extension refused (error): no apps seen");
    case WorkspaceSight::lost:
        return tr("Lost the desktop: no apps seen");
    }
    // Reached only by a value that none of the cases names; it then reads like complete, with no
    // text.
    return {};
}

// Covers the same cases as statusLine at greater length, giving the cause and then the remedy, so
// a sight added to one needs its text in the other as well.
QString SightText::notice(WorkspaceSight sight) {
    switch (sight) {
    case WorkspaceSight::complete:
        return {};
    case WorkspaceSight::olderAppsOnly:
        // The adjacent literals join into one string, which is the key that translations are found
        // by. Changing a single word here leaves the existing translations unmatched, and the
        // English text shows until the catalogues are updated.
        return tr("Lullwick sees only the older (X11) apps on this desktop, the ones that run "
                  "through XWayland. Apps made for Wayland are not listed and not tidied, because "
                  "Lullwick has no way yet to see them on this desktop. To have every app tidied, "
                  "log in to an X11 session.");
    case WorkspaceSight::unsupportedDesktop:
        return tr("Lullwick cannot see the apps on this desktop, so it tidies nothing: this "
                  "Wayland desktop offers Lullwick no way to list other apps' windows. To use "
                  "Lullwick, log in to an X11 session or to a desktop that Lullwick supports.");
    case WorkspaceSight::notPermitted:
        return tr("KDE Plasma lists the open windows only for programs that their installed "
                  "desktop file permits, and it has not permitted Lullwick, so Lullwick tidies "
                  "nothing. Install Lullwick from its package, which puts "
                  "app.lullwick.Lullwick.desktop in place, then quit Lullwick and start it again "
                  "from the application menu.");
    case WorkspaceSight::extensionMissing:
        return tr("On GNOME, Lullwick sees apps through its own GNOME Shell extension, which is "
                  "not installed, so Lullwick tidies nothing. Install the extension that comes "
                  "with Lullwick's package, then log out and log in again: GNOME loads a new "
                  "extension only at the next login.");
    case WorkspaceSight::extensionDisabled:
        // "Switch it on here" points to the button whose label fixButton gives for this same
        // sight, so the two have to change together.
        return tr("Lullwick's GNOME Shell extension is installed but not running, so Lullwick "
                  "tidies nothing. Switch it on here. If it was installed during this session, "
                  "GNOME loads it only at the next login: log out and log in again.");
    case WorkspaceSight::extensionOutOfDate:
        return tr("GNOME Shell refused Lullwick's extension as out of date: it is not made for "
                  "this version of GNOME, so Lullwick tidies nothing. Update Lullwick to a version "
                  "that supports this GNOME (its package brings the extension for it), then log "
                  "out and log in again.");
    case WorkspaceSight::extensionFailed:
        // The remedy is the same as for an outdated extension, but here there is an error to read,
        // so the text also says where to find it.
        return tr("GNOME Shell refused Lullwick's extension because it failed to start, so "
                  "Lullwick tidies nothing. Update Lullwick to a version that supports this GNOME "
                  "(its package brings the extension for it), then log out and log in again. The "
                  "Extensions app shows the error.");
    case WorkspaceSight::lost:
        return tr("Lullwick lost its connection to the desktop and no longer sees apps, so it "
                  "tidies nothing. Quit Lullwick and start it again.");
    }
    return {};
}

QString SightText::fixButton(WorkspaceSight sight) {
    // The ampersand makes E the button's keyboard mnemonic and is not shown as a character. For
    // the other sights the label is empty, which stands for no button.
    return sight == WorkspaceSight::extensionDisabled ? tr("Switch On &Extension") : QString();
}

QString SightText::trayNotice(bool onGnome) {
    QString text =
        tr("This desktop shows no tray icons, so Lullwick has no icon there and opens this "
           "window instead. Lullwick keeps working while the window is closed; start it again to "
           "reopen the window.");
    if (onGnome) {
        // The space is added outside tr, so the two parts stay separate messages for translators
        // and the gap between them does not depend on a translation. Away from GNOME the first
        // part is returned alone.
        text += QLatin1Char(' ') +
                tr("GNOME shows tray icons with the \"AppIndicator and KStatusNotifierItem "
                   "Support\" extension (package gnome-shell-extension-appindicator): install and "
                   "switch it on, then log out and log in again.");
    }
    return text;
}

// Splits the sights three ways: nothing to say, some apps seen, no apps seen. The default takes
// the last group, so a new sight that sees some apps needs its own case, or the title would deny
// it.
QString SightText::runningTitle(WorkspaceSight sight) {
    switch (sight) {
    case WorkspaceSight::complete:
        return {};
    case WorkspaceSight::olderAppsOnly:
        return tr("Only Older Apps Are Seen");
    default:
        return tr("No Apps Can Be Seen");
    }
}

// Uses the same three-way split as runningTitle, because the two texts are read together. For
// lost, for example, the title is "No Apps Can Be Seen" and the description is the default one.
// Both descriptions send the reader to the notice at the top of the window, so notice must have a
// text for each sight that gets one here.
QString SightText::runningDescription(WorkspaceSight sight) {
    switch (sight) {
    case WorkspaceSight::complete:
        return {};
    case WorkspaceSight::olderAppsOnly:
        return tr("Older (X11) apps without a rule of their own show up here; apps made for "
                  "Wayland do not. The notice at the top of this window says more.");
    default:
        return tr("Lullwick cannot see the apps on this desktop, so none show up here. The "
                  "notice at the top of this window says why and what to do.");
    }
}

} // namespace lullwick
