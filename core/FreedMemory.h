// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Instant.h"

#include <cstdint>
#include <optional>

namespace lullwick {

/// The running total of memory given back by quitting. It survives clearing the log; only an
/// explicit reset sets it back.
struct FreedMemory {
    /// Sum of the memory of all counted quits.
    std::uint64_t bytes = 0;
    /// Number of counted quits.
    std::int64_t apps = 0;
    /// When the first quit after the last reset was counted; none while nothing was counted.
    std::optional<Instant> since;

    FreedMemory() = default;
    FreedMemory(std::uint64_t bytes, std::int64_t apps, std::optional<Instant> since = std::nullopt)
        : bytes(bytes), apps(apps), since(since) {}

    /// Counts one quit of `quitBytes` at `at`. A total already at the top of its range stays
    /// there rather than wrapping round.
    void addQuit(std::uint64_t quitBytes, Instant at);

    friend bool operator==(const FreedMemory&, const FreedMemory&) = default;
};

} // namespace lullwick
