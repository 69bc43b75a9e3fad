// SPDX-License-Identifier: GPL-3.0-or-later
#include "MemoryShortage.h"

namespace lullwick::MemoryShortage {

namespace {

// Turns a memory reading into a state that resists flipping. next asks entersShortage first, and
// only when coming from a shortage asks clearlyEnough, whose limits are stricter by default. Both
// work out the available share here, and both test for a total of 0 beforehand because this
// division does not.
double availableShare(const MemoryAvailability& availability) {
    return static_cast<double>(availability.availableKiB) /
           static_cast<double>(availability.totalKiB);
}

bool entersShortage(const MemoryReading& reading, const MemoryThresholds& thresholds) {
    if (const auto& pressure = reading.pressure) {
        if (pressure->some.avg10 >= thresholds.someAvg10Enter &&
            pressure->some.avg60 >= thresholds.someAvg60Enter) {
            return true;
        }
        if (pressure->full && pressure->full->avg10 >= thresholds.fullAvg10Enter) {
            return true;
        }
    }
    if (const auto& availability = reading.availability) {
        if (availability->totalKiB > 0 &&
            availableShare(*availability) < thresholds.availableShareEnter) {
            return true;
        }
    }
    return false;
}

bool clearlyEnough(const MemoryReading& reading, const MemoryThresholds& thresholds) {
    if (const auto& pressure = reading.pressure) {
        if (pressure->some.avg10 >= thresholds.someAvg10Leave) {
            return false;
        }
        if (pressure->full && pressure->full->avg10 >= thresholds.fullAvg10Leave) {
            return false;
        }
    }
    if (const auto& availability = reading.availability) {
        // A total of 0 cannot start a shortage in entersShortage, but here it keeps one going.
        if (availability->totalKiB == 0 ||
            availableShare(*availability) < thresholds.availableShareLeave) {
            return false;
        }
    }
    return true;
}

} // namespace

MemoryState next(MemoryState previous, const MemoryReading& reading,
                 const MemoryThresholds& thresholds) {
    if (!reading.pressure && !reading.availability) {
        return MemoryState::unknown;
    }
    if (entersShortage(reading, thresholds)) {
        return MemoryState::shortage;
    }
    // With the default limits and no pressure figures, 12 % available stays short after a shortage
    // but counts as enough after any other state. An unknown look in between therefore forgets the
    // shortage.
    if (previous == MemoryState::shortage && !clearlyEnough(reading, thresholds)) {
        return MemoryState::shortage;
    }
    return MemoryState::enough;
}

std::string_view rawValue(MemoryState state) {
    switch (state) {
    // Leaves the switch for the final return, which also covers a value outside the enumerators.
    case MemoryState::unknown:
        break;
    case MemoryState::enough:
        return "enough";
    case MemoryState::shortage:
        return "short";
    }
    return "unknown";
}

} // namespace lullwick::MemoryShortage
