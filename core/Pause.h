// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Calendar.h"
#include "Instant.h"

#include <array>
#include <functional>
#include <optional>
#include <string_view>

/// Pauses of tidying: the lengths the user can choose and when a pause is in force.
namespace lullwick::Pause {

/// True exactly when `until` is set and `now` is strictly before it.
constexpr bool isPaused(std::optional<Instant> until, Instant now) {
    return until.has_value() && now < *until;
}

/// A pause length of the pause menu.
class Length {
public:
    enum Value { fifteenMinutes, oneHour, threeHours, untilTomorrow };

    /// The lengths in the order of the pause menu.
    static const std::array<Length, 4> allCases;

    constexpr Length(Value value) : value_(value) {}
    /// Comparisons and switches go through the case.
    constexpr operator Value() const { return value_; }
    constexpr Value value() const { return value_; }

    /// The menu label, as plain text.
    std::string_view title() const;

    /// When a pause of this length started at `from` ends. `untilTomorrow` ends at the start of
    /// the next local day in `calendar`, falling back to `from` + 86400 seconds when the
    /// calendar cannot add a day.
    Instant end(Instant from, const Calendar& calendar) const;

private:
    Value value_;
};

inline constexpr std::array<Length, 4> Length::allCases{fifteenMinutes, oneHour, threeHours,
                                                        untilTomorrow};

} // namespace lullwick::Pause

template <> struct std::hash<lullwick::Pause::Length> {
    std::size_t operator()(lullwick::Pause::Length length) const noexcept {
        return std::hash<int>{}(static_cast<int>(length.value()));
    }
};
