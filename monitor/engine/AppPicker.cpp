// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppPicker.h"

#include "AppChooser.h"
#include "monitor/workspace/catalog/DesktopEntryCatalog.h"

namespace lullwick::AppPicker {

// Turns the desktop entries a person picks in the chooser into candidate hide rules, in the order
// picked; duplicates stay, and nothing is stored here.
std::vector<AppRule> pickApps(AppChooser& chooser, const QString& startFolder,
                              const std::optional<std::string>& ownBundleIdentifier) {
    const std::optional<QStringList> chosen = chooser.chooseApplications(startFolder);
    std::vector<AppRule> candidates;
    if (!chosen) {
        return candidates;
    }
    for (const QString& path : *chosen) {
        const std::optional<DesktopEntry> entry = DesktopEntryCatalog::read(path);
        // An unreadable file or one without an ID is skipped alone; the remaining picks still
        // count.
        if (!entry || entry->id.isEmpty()) {
            continue;
        }
        const std::string identifier = entry->id.toStdString();
        // With no own identifier this never matches, so nothing is left out.
        if (identifier == ownBundleIdentifier) {
            continue;
        }
        QString name = entry->name;
        name.remove(QStringLiteral(".desktop"), Qt::CaseSensitive);
        // An entry named just ".desktop" is empty by now and shows its ID instead.
        candidates.emplace_back(identifier, name.isEmpty() ? identifier : name.toStdString(),
                                AppRule::Action::hide, 5);
    }
    return candidates;
}

} // namespace lullwick::AppPicker
