// SPDX-License-Identifier: GPL-3.0-or-later
#include "InMemoryMemoryPressure.h"

namespace lullwick {

// Hands out the stored figures and counts each read; raise stores before it signals, so a slot
// that reads gets the new figures.
MemoryReading InMemoryMemoryPressure::read() {
    ++reads_;
    return reading_;
}

void InMemoryMemoryPressure::raise(const MemoryReading& reading) {
    reading_ = reading;
    emit pressureRose();
}

} // namespace lullwick
