// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace lullwick {

/// What Lullwick reads from an application's desktop file.
struct DesktopEntry {
    /// The desktop-file ID without ".desktop", e.g. "org.gnome.Nautilus": the app ID.
    QString id;
    /// Absolute path of the file.
    QString path;
    /// `Name`, localised for the user's locale.
    QString name;
    /// `Icon`: a theme icon name or an absolute path; may be empty.
    QString icon;
    /// `StartupWMClass`; may be empty.
    QString startupWMClass;
    /// `Exec` as written in the file, quoting and field codes included; may be empty.
    QString exec;
    /// `DBusActivatable=true`: the app is started over the session bus under its ID.
    bool dbusActivatable = false;
    /// `TryExec`: a program that must be there for the entry to be usable; may be empty.
    QString tryExec;
    /// `Path`: the folder the app runs in; empty for any.
    QString workingFolder;
    /// `Terminal=true`: the app runs in a terminal.
    bool terminal = false;
    /// `Categories`, in the file's order; empty ones left out.
    QStringList categories;
    /// `NoDisplay=true`: installed, but not to be offered in menus of apps to start.
    bool noDisplay = false;

    friend bool operator==(const DesktopEntry&, const DesktopEntry&) = default;
};

} // namespace lullwick
