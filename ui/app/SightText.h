// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "monitor/workspace/WorkspaceSight.h"

#include <QCoreApplication>
#include <QString>

namespace lullwick {

/// What the menu, the Running tab and the settings window say when Lullwick cannot see every
/// app of the session: plainly what is missing and what would fix it. Every text is empty for
/// `complete`.
class SightText {
    Q_DECLARE_TR_FUNCTIONS(SightText)
public:
    /// The menu's status line.
    static QString statusLine(WorkspaceSight sight);
    /// The notice at the top of the settings window.
    static QString notice(WorkspaceSight sight);
    /// The notice's button, for a sight that Lullwick can fix itself (`Workspace::fixSight`);
    /// empty for the others.
    static QString fixButton(WorkspaceSight sight);
    /// The settings window's notice where the desktop shows no tray; on GNOME it names the
    /// extension that gives GNOME a tray.
    static QString trayNotice(bool onGnome);
    /// The Running tab's placeholder over its list.
    static QString runningTitle(WorkspaceSight sight);
    static QString runningDescription(WorkspaceSight sight);
};

} // namespace lullwick
