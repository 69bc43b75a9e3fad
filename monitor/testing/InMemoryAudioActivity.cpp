// SPDX-License-Identifier: GPL-3.0-or-later
#include "InMemoryAudioActivity.h"

namespace lullwick {

// Holds a stream list and a child-to-parent process table as set by the caller. The list is
// replaced before the signal, so a slot calling streams() sees the new one.
void InMemoryAudioActivity::setStreams(QList<AudioStream> streams) {
    streams_ = std::move(streams);
    emit streamsChanged();
}

std::optional<qint32> InMemoryAudioActivity::parentProcess(qint32 processIdentifier) const {
    const auto found = parents_.constFind(processIdentifier);
    // A process that was never given a parent yields none rather than 0.
    if (found == parents_.cend()) {
        return std::nullopt;
    }
    return *found;
}

void InMemoryAudioActivity::setParent(qint32 processIdentifier, qint32 parent) {
    parents_.insert(processIdentifier, parent);
}

} // namespace lullwick
