// SPDX-License-Identifier: GPL-3.0-or-later
#include "EmptyWorkspace.h"

namespace lullwick {

// Answers lookups from desktop files alone: an app's location through the catalog's last reading,
// an icon by parsing the named file.
EmptyWorkspace::EmptyWorkspace(WorkspaceSight sight, const DesktopEntryCatalog& catalog,
                               std::optional<QString> ownBundleIdentifier, QObject* parent)
    : Workspace(parent), sight_(sight), catalog_(catalog),
      ownBundleIdentifier_(std::move(ownBundleIdentifier)) {}

std::optional<QString> EmptyWorkspace::applicationLocation(const QString& bundleIdentifier) const {
    // An ID whose first file is hidden or invalid gives none, even when a later folder holds a
    // good copy.
    if (auto entry = catalog_.find(bundleIdentifier)) {
        return entry->path;
    }
    return std::nullopt;
}

QString EmptyWorkspace::iconForFile(const QString& path) const {
    // Read afresh on each call, so the path need not be in the catalog.
    if (auto entry = DesktopEntryCatalog::read(path)) {
        return entry->icon;
    }
    return {};
}

} // namespace lullwick
