// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/apps/InstalledAppChooser.h"

#include "monitor/workspace/catalog/DesktopEntryCatalog.h"
#include "ui/apps/InstalledAppsDialog.h"

namespace lullwick {

std::optional<QStringList> InstalledAppChooser::chooseApplications(const QString& startFolder) {
    // Read when asked: apps installed since the start are listed too.
    const DesktopEntryCatalog catalog(DesktopEntryCatalog::applicationDirectories());
    InstalledAppsDialog dialog(catalog.entries(), parent_);
    // The user asked for the dialog; waiting for the answer is what they expect.
    dialog.exec();
    switch (dialog.answer()) {
    case InstalledAppsDialog::Answer::add:
        return dialog.chosenPaths();
    case InstalledAppsDialog::Answer::browse:
        return files_.chooseApplications(startFolder);
    case InstalledAppsDialog::Answer::cancel:
        break;
    }
    return std::nullopt;
}

} // namespace lullwick
