// SPDX-License-Identifier: GPL-3.0-or-later
#include "InMemoryTerminalJobs.h"

namespace lullwick {

// Answers from a set of process numbers. The count comes before the short-circuiting ||, so
// processes after the first match are counted too, and one listed twice counts twice.
bool InMemoryTerminalJobs::runsCommand(const QList<qint32>& processIdentifiers) const {
    bool runs = false;
    for (const qint32 process : processIdentifiers) {
        ++asked_[process];
        runs = runs || running_.contains(process);
    }
    return runs;
}

void InMemoryTerminalJobs::setRunsCommand(qint32 processIdentifier, bool runs) {
    if (runs) {
        running_.insert(processIdentifier);
    } else {
        running_.remove(processIdentifier);
    }
}

} // namespace lullwick
