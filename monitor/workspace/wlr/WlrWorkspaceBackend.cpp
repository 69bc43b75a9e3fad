// SPDX-License-Identifier: GPL-3.0-or-later
#include "WlrWorkspaceBackend.h"

#include "WlrToplevelSource.h"
#include "monitor/workspace/process/BusNameOwners.h"
#include "monitor/workspace/session/SessionEnvironment.h"
#include "monitor/workspace/toplevel/ToplevelWorkspace.h"

#include <QDBusConnection>

namespace lullwick {

namespace {

// Both backend entries end in one maker, which connects a window source first and builds the
// workspace around it only if that source has a display.
std::unique_ptr<Workspace> makeWorkspace(const WorkspaceContext& context) {
    auto source = std::make_unique<WlrToplevelSource>(context.session.waylandDisplay,
                                                      context.session.swaySocket);
    // Only a display lost by the end of the constructor is refused here. A missing toplevel
    // protocol shows later, as `unsupportedDesktop`, so such a compositor still gets a workspace.
    if (source->sight() == WorkspaceSight::lost) {
        return nullptr;
    }
    return std::make_unique<ToplevelWorkspace>(
        std::move(source), context.catalog, context.ownBundleIdentifier,
        std::make_unique<BusNameOwners>(QDBusConnection::sessionBus()));
}

} // namespace

QList<WorkspaceBackend> wlrWorkspaceBackends() {
    return {
        {QStringLiteral("wlroots"),
         {QStringLiteral("sway"), QStringLiteral("labwc"), QStringLiteral("Hyprland"),
          QStringLiteral("river"), QStringLiteral("Wayfire"), QStringLiteral("niri"),
          QStringLiteral("wlroots")},
         &makeWorkspace},
        {QStringLiteral("wlroots (sway's IPC socket)"),
         {},
         [](const WorkspaceContext& context) -> std::unique_ptr<Workspace> {
             // Checked before `makeWorkspace`, which takes an empty path as no sway IPC and would
             // accept any Wayland display it can reach.
             if (context.session.swaySocket.isEmpty()) {
                 return nullptr;
             }
             return makeWorkspace(context);
         }},
    };
}

} // namespace lullwick
