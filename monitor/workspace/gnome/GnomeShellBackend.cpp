// SPDX-License-Identifier: GPL-3.0-or-later
#include "GnomeShellBackend.h"

#include "GnomeShellToplevelSource.h"
#include "monitor/workspace/process/BusNameOwners.h"
#include "monitor/workspace/toplevel/ToplevelWorkspace.h"

#include <QDBusConnection>

namespace lullwick {

WorkspaceBackend gnomeShellBackend() {
    return {QStringLiteral("gnome-shell"),
            {QStringLiteral("GNOME")},
            [](const WorkspaceContext& context) -> std::unique_ptr<Workspace> {
                const QDBusConnection bus = QDBusConnection::sessionBus();
                if (!bus.isConnected()) {
                    return nullptr;
                }
                return std::make_unique<ToplevelWorkspace>(
                    std::make_unique<GnomeShellToplevelSource>(
                        bus, GnomeShellToplevelSource::standardExtensionFolders()),
                    context.catalog, context.ownBundleIdentifier,
                    std::make_unique<BusNameOwners>(bus));
            }};
}

} // namespace lullwick
