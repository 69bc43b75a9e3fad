// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HashCombine.h"
#include "Instant.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace lullwick {

/// What the user says about one app. Two rules with the same bundle identifier are rules for the
/// same app; equality and hashing still cover all four fields.
struct AppRule {
    enum class Action { hide, quit, never };

    /// The actions in the order they are offered to the user.
    static constexpr std::array<Action, 3> allActions{Action::hide, Action::quit, Action::never};

    /// The stored text of an action: its case name.
    static std::string_view rawValue(Action action);
    /// The action whose stored text is `raw`, or none when `raw` is not one.
    static std::optional<Action> actionFromRawValue(std::string_view raw);

    /// A closed range of minutes.
    struct MinuteRange {
        std::int64_t lowerBound;
        std::int64_t upperBound;
        constexpr bool contains(std::int64_t value) const {
            return value >= lowerBound && value <= upperBound;
        }
        friend constexpr bool operator==(const MinuteRange&, const MinuteRange&) = default;
    };

    /// The minutes a rule may hold: 1 through 720 (12 hours).
    static constexpr MinuteRange minuteRange{1, 720};

    /// `value` brought into `minuteRange`.
    static constexpr std::int64_t clampMinutes(std::int64_t value) {
        return value < minuteRange.lowerBound   ? minuteRange.lowerBound
               : value > minuteRange.upperBound ? minuteRange.upperBound
                                                : value;
    }

    std::string bundleIdentifier;
    std::string name;
    Action action = Action::never;
    /// Clamped on construction only: an assignment stores the value as given, and decoding keeps
    /// what was stored.
    std::int64_t minutes = minuteRange.lowerBound;

    AppRule(std::string bundleIdentifier, std::string name, Action action, std::int64_t minutes);

    /// `minutes` × 60 seconds: the unused time at which the action becomes due. A stored value
    /// outside `minuteRange` is kept as it is but used clamped, so that a rule of 0 minutes does
    /// not make an app due at every tick.
    Duration idleLimit() const { return static_cast<Duration>(clampMinutes(minutes)) * 60.0; }

    /// Whether the bundle identifier ends in ".*", making the rule cover a whole prefix.
    bool isWildcard() const;
    /// For a wildcard rule, whether `identifier` starts with the rule's identifier minus its
    /// final "*" (the dot stays part of the prefix). False for a rule that is not a wildcard.
    bool wildcardCovers(std::string_view identifier) const;

    friend bool operator==(const AppRule&, const AppRule&) = default;
};

} // namespace lullwick

template <> struct std::hash<lullwick::AppRule> {
    std::size_t operator()(const lullwick::AppRule& rule) const noexcept {
        using lullwick::hashing::combine;
        std::size_t seed = std::hash<std::string>{}(rule.bundleIdentifier);
        seed = combine(seed, rule.name);
        seed = combine(seed, rule.action);
        return combine(seed, rule.minutes);
    }
};
