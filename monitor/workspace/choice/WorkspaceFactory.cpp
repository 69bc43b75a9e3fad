// SPDX-License-Identifier: GPL-3.0-or-later
#include "WorkspaceFactory.h"

#include "monitor/workspace/gnome/GnomeShellBackend.h"
#include "monitor/workspace/kde/KdeBackend.h"
#include "monitor/workspace/process/BusNameOwners.h"
#include "monitor/workspace/session/EmptyWorkspace.h"
#include "monitor/workspace/session/PartialSightWorkspace.h"
#include "monitor/workspace/toplevel/ToplevelWorkspace.h"
#include "monitor/workspace/wlr/WlrWorkspaceBackend.h"
#include "monitor/workspace/x11/X11Workspace.h"
#include "monitor/workspace/xwayland/LateXwaylandClients.h"
#include "monitor/workspace/xwayland/XcbXwaylandClients.h"

#include <QDBusConnection>
#include <algorithm>

namespace lullwick {

WorkspaceFactory::WorkspaceFactory(QList<Backend> backends, Make x11, MakeXwayland xwayland)
    : backends_(std::move(backends)), x11_(std::move(x11)), xwayland_(std::move(xwayland)) {}

namespace {

// What the session's XWayland says about its clients; only reached from a Wayland session.
std::unique_ptr<XwaylandClients> connectToXwayland(const WorkspaceFactory::Context& context) {
    const QString display = context.session.x11Display;
    if (display.isEmpty()) {
        return nullptr;
    }
    return std::make_unique<LateXwaylandClients>(
        [display] { return LateXwaylandClients::isServing(display); },
        [display]() -> std::unique_ptr<XwaylandClients> {
            return XcbXwaylandClients::connectTo(display);
        });
}

} // namespace

WorkspaceFactory WorkspaceFactory::standard() {
    WorkspaceFactory factory(standardBackends(), [](const Context& context) {
        std::unique_ptr<Workspace> workspace;
        // xcb would fall back to ":0" on its own; an unset display means there is none.
        if (!context.session.x11Display.isEmpty()) {
            workspace =
                X11Workspace::connectToDefaultDisplay(context.catalog, context.ownBundleIdentifier);
        }
        return workspace;
    });
    factory.xwayland_ = &connectToXwayland;
    return factory;
}

QList<WorkspaceFactory::Backend> WorkspaceFactory::standardBackends() {
    QList<Backend> backends{kdeBackend(), gnomeShellBackend()};
    backends += wlrWorkspaceBackends();
    return backends;
}

std::unique_ptr<Workspace> WorkspaceFactory::create(const Context& context) const {
    if (context.session.isWayland()) {
        return createForWayland(context);
    }
    if (std::unique_ptr<Workspace> workspace = x11_ ? x11_(context) : nullptr) {
        return workspace;
    }
    return std::make_unique<EmptyWorkspace>(WorkspaceSight::lost, context.catalog,
                                            context.ownBundleIdentifier);
}

std::unique_ptr<Workspace> WorkspaceFactory::createForWayland(const Context& context) const {
    const auto tryBackends = [&](bool named) -> std::unique_ptr<Workspace> {
        for (const Backend& backend : backends_) {
            if (backend.desktops.isEmpty() == named || !backend.make) {
                continue;
            }
            if (named && std::none_of(backend.desktops.begin(), backend.desktops.end(),
                                      [&](const QString& desktop) {
                                          return context.session.isDesktop(desktop);
                                      })) {
                continue;
            }
            if (std::unique_ptr<Workspace> workspace = backend.make(context)) {
                if (auto* toplevel = dynamic_cast<ToplevelWorkspace*>(workspace.get());
                    toplevel != nullptr && xwayland_) {
                    toplevel->setXwaylandClients(xwayland_(context));
                }
                return workspace;
            }
        }
        return nullptr;
    };
    if (std::unique_ptr<Workspace> workspace = tryBackends(true)) {
        return workspace;
    }
    if (std::unique_ptr<Workspace> workspace = tryBackends(false)) {
        return workspace;
    }
    if (std::unique_ptr<Workspace> workspace = x11_ ? x11_(context) : nullptr) {
        return std::make_unique<PartialSightWorkspace>(std::move(workspace),
                                                       WorkspaceSight::olderAppsOnly);
    }
    return std::make_unique<EmptyWorkspace>(WorkspaceSight::unsupportedDesktop, context.catalog,
                                            context.ownBundleIdentifier);
}

} // namespace lullwick
