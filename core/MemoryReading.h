// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>

namespace lullwick {

/// Shares of time, in percent, in which tasks waited for memory, over the last 10 and 60 s.
struct PressureAverages {
    double avg10 = 0;
    double avg60 = 0;

    friend bool operator==(const PressureAverages&, const PressureAverages&) = default;
};

/// The kernel's memory pressure: "some" (at least one task waited) and "full" (every task that
/// could run waited), which older forms of the file leave out.
struct MemoryPressure {
    PressureAverages some;
    std::optional<PressureAverages> full;

    friend bool operator==(const MemoryPressure&, const MemoryPressure&) = default;
};

/// Memory that can be had without swapping, and all of it, in KiB.
struct MemoryAvailability {
    std::uint64_t availableKiB = 0;
    std::uint64_t totalKiB = 0;

    friend bool operator==(const MemoryAvailability&, const MemoryAvailability&) = default;
};

/// One look at the system's memory; either part is none where it could not be read.
struct MemoryReading {
    std::optional<MemoryPressure> pressure;
    std::optional<MemoryAvailability> availability;

    friend bool operator==(const MemoryReading&, const MemoryReading&) = default;
};

} // namespace lullwick
