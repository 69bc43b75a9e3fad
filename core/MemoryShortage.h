// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MemoryReading.h"

#include <string_view>

namespace lullwick {

/// What a look at the system's memory says.
enum class MemoryState {
    /// Nothing could be read: never taken for short.
    unknown,
    enough,
    /// Short, as a person would agree: the system is waiting for memory, or nearly out of it.
    shortage,
};

/// Where memory starts and stops counting as short. Leaving takes every known figure clearly
/// below where entering took one, so that the memory one quit gives back does not flip the
/// state at once and the next look does not flip it back.
struct MemoryThresholds {
    /// Tasks waited for memory a fifth of the last 10 s and a tenth of the last minute: a
    /// slowdown that lasts, not the one burst of a big app starting (that lifts avg10 alone).
    double someAvg10Enter = 20;
    double someAvg60Enter = 10;
    /// Every runnable task waited a tenth of the last 10 s: the desktop is thrashing.
    double fullAvg10Enter = 10;
    /// Pressure leaves on the 10 s average only: the minute's average still remembers the
    /// waits that a quit has already ended, and would go on quitting apps for a minute.
    double someAvg10Leave = 5;
    double fullAvg10Leave = 2;
    /// Below a tenth of the memory available: where earlyoom starts ending processes by signal
    /// once swap is also spent, so a polite quit comes first.
    double availableShareEnter = 0.10;
    /// At least 15 %: about what two quits of a few hundred MB give back on an 8 GB machine.
    double availableShareLeave = 0.15;

    friend bool operator==(const MemoryThresholds&, const MemoryThresholds&) = default;
};

namespace MemoryShortage {

/// The state after `reading`, coming from `previous`. Each figure that could not be read is
/// left out; with none at all the state is unknown.
MemoryState next(MemoryState previous, const MemoryReading& reading,
                 const MemoryThresholds& thresholds = {});

/// "unknown", "enough" or "short".
std::string_view rawValue(MemoryState state);

} // namespace MemoryShortage

} // namespace lullwick
