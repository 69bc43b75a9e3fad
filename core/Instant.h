// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <compare>

namespace lullwick {

/// A span of time in seconds.
using Duration = double;

/// A wall-clock instant: seconds since 2001-01-01 00:00:00 UTC, with a fraction. Stored instants
/// are written as this very number, so they come back exactly as they were.
struct Instant {
    double secondsSinceReference = 0;

    /// Seconds between 1970-01-01 and 2001-01-01, both UTC.
    static constexpr double unixOffset = 978307200.0;

    static constexpr Instant fromUnixSeconds(double unixSeconds) {
        return Instant{unixSeconds - unixOffset};
    }
    constexpr double unixSeconds() const { return secondsSinceReference + unixOffset; }

    friend constexpr auto operator<=>(const Instant&, const Instant&) = default;
    friend constexpr Instant operator+(Instant at, Duration d) {
        return Instant{at.secondsSinceReference + d};
    }
    friend constexpr Instant operator-(Instant at, Duration d) {
        return Instant{at.secondsSinceReference - d};
    }
    friend constexpr Duration operator-(Instant a, Instant b) {
        return a.secondsSinceReference - b.secondsSinceReference;
    }
};

} // namespace lullwick
