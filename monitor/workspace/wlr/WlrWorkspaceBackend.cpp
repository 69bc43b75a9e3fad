// SPDX-License-Identifier: GPL-3.0-or-later
#include "WlrWorkspaceBackend.h"

#include "WlrToplevelSource.h"
#include "monitor/workspace/BusNameOwners.h"
#include "monitor/workspace/toplevel/ToplevelWorkspace.h"

#include <QDBusConnection>

namespace lullwick {

namespace {

// Builds a workspace for Wayland sessions by opening a window source and wrapping it in a
// `ToplevelWorkspace` that takes ownership of it. The source connects first and its sight is
// checked at once, so an unreachable display yields null. Both backend entries end here, one
// chosen by desktop name, the other by sway's socket.
std::unique_ptr<Workspace> makeWorkspace(const WorkspaceFactory::Context& context) {
    auto source = std::make_unique<WlrToplevelSource>(context.session.waylandDisplay,
                                                      context.session.swaySocket);
    if (source->sight() == WorkspaceSight::lost) {
        return nullptr;
    }
    return std::make_unique<ToplevelWorkspace>(
        std::move(source), context.catalog, context.ownBundleIdentifier,
        std::make_unique<BusNameOwners>(QDBusConnection::sessionBus()));
}

} // namespace

QList<WorkspaceFactory::Backend> wlrWorkspaceBackends() {
    return {
        {QStringLiteral("wlroots"),
         {QStringLiteral("sway"), QStringLiteral("labwc"), QStringLiteral("Hyprland"),
          QStringLiteral("river"), QStringLiteral("Wayfire"), QStringLiteral("niri"),
          QStringLiteral("wlroots")},
         &makeWorkspace},
        {QStringLiteral("wlroots (sway's IPC socket)"),
         {},
         [](const WorkspaceFactory::Context& context) -> std::unique_ptr<Workspace> {
             // This entry names no desktops, so the socket path is the only sign of sway; without
             // one it declines.
             if (context.session.swaySocket.isEmpty()) {
                 return nullptr;
             }
             return makeWorkspace(context);
         }},
    };
}

} // namespace lullwick
