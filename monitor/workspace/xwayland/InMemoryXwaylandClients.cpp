// SPDX-License-Identifier: GPL-3.0-or-later
#include "InMemoryXwaylandClients.h"

namespace lullwick {

// Answers from two tables filled through the setters: a process or class without an entry counts
// as `none`, but until `settled_` is true every answer is `unknown`. Each question raises
// `lookups_`, whatever the answer.
XwaylandClients::Windows InMemoryXwaylandClients::ofProcess(qint32 processIdentifier) {
    ++lookups_;
    return settled_ ? processes_.value(processIdentifier, Windows::none) : Windows::unknown;
}

XwaylandClients::Windows InMemoryXwaylandClients::ofClass(const QString& name) {
    ++lookups_;
    return settled_ ? classes_.value(name, Windows::none) : Windows::unknown;
}

void InMemoryXwaylandClients::setProcess(qint32 processIdentifier, Windows windows) {
    processes_.insert(processIdentifier, windows);
}

void InMemoryXwaylandClients::setClass(const QString& name, Windows windows) {
    classes_.insert(name, windows);
}

} // namespace lullwick
