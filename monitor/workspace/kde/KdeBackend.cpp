// SPDX-License-Identifier: GPL-3.0-or-later
#include "KdeBackend.h"

#include "KdeToplevelSource.h"
#include "monitor/workspace/process/BusNameOwners.h"
#include "monitor/workspace/session/SessionEnvironment.h"
#include "monitor/workspace/toplevel/ToplevelWorkspace.h"

#include <QDBusConnection>

namespace lullwick {

namespace {

// Registers KWin's window list as a backend whose factory connects first, and hands the source to
// a workspace only if that connection was made.
std::unique_ptr<Workspace> makeKdeWorkspace(const WorkspaceContext& context) {
    auto source = std::make_unique<KdeToplevelSource>(context.session.waylandDisplay);
    // The source is settled this early only when connecting failed; KWin's answers need the event
    // loop, so a missing permission cannot show here yet.
    if (source->isSettled() && source->sight() == WorkspaceSight::lost) {
        return nullptr;
    }
    return std::make_unique<ToplevelWorkspace>(
        std::move(source), context.catalog, context.ownBundleIdentifier,
        std::make_unique<BusNameOwners>(QDBusConnection::sessionBus()));
}

} // namespace

WorkspaceBackend kdeBackend() {
    return {QStringLiteral("kwin"), {QStringLiteral("KDE")}, &makeKdeWorkspace};
}

} // namespace lullwick
