// SPDX-License-Identifier: GPL-3.0-or-later
#include "EmptyWorkspace.h"

#include "monitor/workspace/catalog/LocalDesktop.h"

namespace lullwick {

// Locations and icons come from the desktop entry catalog through the same `LocalDesktop` helpers
// that `ToplevelWorkspace` uses, so for the same catalog an app resolves alike whether or not the
// session's windows can be seen.
EmptyWorkspace::EmptyWorkspace(WorkspaceSight sight, const DesktopEntryCatalog& catalog,
                               std::optional<QString> ownBundleIdentifier, QObject* parent)
    : Workspace(parent), sight_(sight), catalog_(catalog),
      ownBundleIdentifier_(std::move(ownBundleIdentifier)) {}

std::optional<QString> EmptyWorkspace::applicationLocation(const QString& bundleIdentifier) const {
    return LocalDesktop::applicationLocation(catalog_, bundleIdentifier);
}

QString EmptyWorkspace::iconForFile(const QString& path) const {
    return LocalDesktop::iconForFile(catalog_, path);
}

} // namespace lullwick
