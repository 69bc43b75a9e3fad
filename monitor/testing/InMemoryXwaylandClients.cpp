// SPDX-License-Identifier: GPL-3.0-or-later
#include "InMemoryXwaylandClients.h"

namespace lullwick {

// Answers from two tables that tests fill, one by process and one by app ID, and counts the
// lookups.
XwaylandClients::Windows InMemoryXwaylandClients::ofProcess(qint32 processIdentifier) {
    // Counted before the settled check, so lookups answered `unknown` count too.
    ++lookups_;
    return settled_ ? processes_.value(processIdentifier, Windows::none) : Windows::unknown;
}

XwaylandClients::Windows InMemoryXwaylandClients::ofAppId(const QString& appId) {
    ++lookups_;
    return settled_ ? appIds_.value(appId, Windows::none) : Windows::unknown;
}

// Setting the same process again replaces its earlier answer.
void InMemoryXwaylandClients::setProcess(qint32 processIdentifier, Windows windows) {
    processes_.insert(processIdentifier, windows);
}

void InMemoryXwaylandClients::setAppId(const QString& appId, Windows windows) {
    appIds_.insert(appId, windows);
}

} // namespace lullwick
