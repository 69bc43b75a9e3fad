// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Instant.h"

#include <optional>

namespace lullwick {

/// Day arithmetic in the user's calendar and time zone.
class Calendar {
public:
    Calendar() = default;
    Calendar(const Calendar&) = delete;
    Calendar& operator=(const Calendar&) = delete;
    virtual ~Calendar() = default;

    /// The same wall-clock time one calendar day later; none when the calendar cannot make it.
    virtual std::optional<Instant> addingOneDay(Instant from) const = 0;
    /// The first instant of the local day that contains `at`.
    virtual Instant startOfDay(Instant at) const = 0;
};

} // namespace lullwick
