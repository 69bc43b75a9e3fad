// SPDX-License-Identifier: GPL-3.0-or-later
#include "RunningApps.h"

#include "Preferences.h"
#include "core/ProtectedApps.h"
#include "monitor/workspace/Workspace.h"
#include "monitor/workspace/catalog/DesktopEntryCatalog.h"

#include <QFileInfo>
#include <unordered_set>

namespace lullwick::RunningApps {

namespace {

// Turns running apps and installed desktop entries into rules, and looks up whether an app is
// installed and which icon it has. Running apps are filtered, reduced to one per ID and sorted by
// name. Installed defaults are gathered in three passes over one catalog: listed rules, protected
// kinds, then IDs with `jetBrainsPrefix`. The later passes share a set of IDs, so an earlier rule
// wins. Nothing is kept between calls.
const std::string jetBrainsPrefix = "com.jetbrains.";

} // namespace

std::vector<AppRule> runningAppCandidates(const Workspace& workspace) {
    const std::optional<QString> own = workspace.ownBundleIdentifier();
    std::unordered_set<std::string> seen;
    std::vector<AppRule> candidates;
    for (const RunningApplicationPtr& app : workspace.runningApplications()) {
        if (!app || !app->isRegular() || app->isTerminated()) {
            continue;
        }
        const std::optional<QString> identifier = app->bundleIdentifier();
        // If the program's own ID is unknown, `own` is empty and equals no identifier, so nothing
        // is left out on its account.
        if (!identifier || identifier == own) {
            continue;
        }
        std::string id = identifier->toStdString();
        // Several processes may share an ID; the first one reported supplies the name.
        if (!seen.insert(id).second) {
            continue;
        }
        const std::optional<QString> name = app->localizedName();
        // An empty name would make a rule the user cannot tell from any other.
        std::string shown = name && !name->isEmpty() ? name->toStdString() : id;
        // When the ID serves as the name, `shown` already holds its own copy, so moving `id`
        // leaves it intact.
        candidates.emplace_back(std::move(id), std::move(shown), AppRule::Action::hide, 5);
    }
    return Preferences::sortRules(std::move(candidates));
}

std::vector<AppRule> installedDefaults(const DesktopEntryCatalog& catalog) {
    std::vector<AppRule> rules;
    for (const auto* list : {&ProtectedApps::defaultRules(), &ProtectedApps::linuxDefaultRules()}) {
        for (const AppRule& rule : *list) {
            if (!rule.isWildcard() && catalog.find(QString::fromStdString(rule.bundleIdentifier))) {
                rules.push_back(rule);
            }
        }
    }
    // Starts with the listed rules, so an app that also declares a protected category gets no
    // second rule.
    std::unordered_set<std::string> found;
    for (const AppRule& rule : rules) {
        found.insert(rule.bundleIdentifier);
    }
    // An installed app that says it is a terminal, a file manager, … is kept out as the listed
    // ones are, whatever its ID: uxterm, Tilix, Terminator, …
    for (const DesktopEntry& entry : catalog.entries()) {
        if (entry.categories.isEmpty()) {
            continue;
        }
        std::vector<std::string> categories;
        categories.reserve(static_cast<std::size_t>(entry.categories.size()));
        for (const QString& category : entry.categories) {
            categories.push_back(category.toStdString());
        }
        std::string id = entry.id.toStdString();
        // The insert comes last so that only IDs that get a rule here are recorded. Were an ID
        // with the prefix recorded now, the next loop would take it for a duplicate and drop it.
        // `rfind` from position 0 matches only at the start.
        if (!ProtectedApps::isProtectedKind(categories) || id.rfind(jetBrainsPrefix, 0) == 0 ||
            !found.insert(id).second) {
            continue;
        }
        rules.emplace_back(std::move(id), entry.name.toStdString(), AppRule::Action::never, 5);
    }
    // Takes apps by ID alone, whatever their categories, even none.
    for (const DesktopEntry& entry : catalog.entries()) {
        std::string id = entry.id.toStdString();
        if (id.rfind(jetBrainsPrefix, 0) != 0 || !found.insert(id).second) {
            continue;
        }
        // `completeBaseName` cuts only the last suffix: "com.jetbrains.foo.desktop" gives
        // "com.jetbrains.foo", where `baseName` would give "com".
        const QString name =
            entry.name.isEmpty() ? QFileInfo(entry.path).completeBaseName() : entry.name;
        rules.emplace_back(std::move(id), name.toStdString(), AppRule::Action::never, 5);
    }
    return rules;
}

std::vector<AppRule> installedDefaults(const QStringList& applicationFolders) {
    // Any file may say it is a terminal, so every one is read.
    return installedDefaults(DesktopEntryCatalog(applicationFolders));
}

bool isInstalled(const AppRule& rule, const Workspace& workspace) {
    // The wildcard test comes first, so a rule that names no single app is never looked up.
    return !rule.isWildcard() &&
           workspace.applicationLocation(QString::fromStdString(rule.bundleIdentifier)).has_value();
}

QString appIcon(const std::string& bundleIdentifier, const Workspace& workspace) {
    const std::optional<QString> location =
        workspace.applicationLocation(QString::fromStdString(bundleIdentifier));
    if (location) {
        QString icon = workspace.iconForFile(*location);
        if (!icon.isEmpty()) {
            return icon;
        }
    }
    // Reached both for an app without a location and for one whose file gives an empty icon, so
    // callers never get an empty name.
    return genericAppIcon;
}

} // namespace lullwick::RunningApps
