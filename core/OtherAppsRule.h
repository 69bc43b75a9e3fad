// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AppRule.h"
#include "HashCombine.h"
#include "Instant.h"
#include "StoredForm.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace lullwick {

/// The rule for every app that has no rule of its own. Its minutes are clamped into
/// `AppRule::minuteRange` on construction and on every assignment; only the stored form reads
/// them back exactly as stored.
class OtherAppsRule {
public:
    enum class Mode { leaveAlone, preview, hide, quit };

    /// The modes in the order they are offered to the user.
    static constexpr std::array<Mode, 4> allModes{Mode::leaveAlone, Mode::preview, Mode::hide,
                                                  Mode::quit};

    /// The stored text of a mode: its case name.
    static std::string_view rawValue(Mode mode);
    /// The mode whose stored text is `raw`, or none when `raw` is not one.
    static std::optional<Mode> modeFromRawValue(std::string_view raw);

    Mode mode;

    OtherAppsRule(Mode mode, std::int64_t minutes)
        : mode(mode), minutes_(AppRule::clampMinutes(minutes)) {}

    std::int64_t minutes() const { return minutes_; }
    /// Stores `value` clamped into `AppRule::minuteRange`.
    void setMinutes(std::int64_t value) { minutes_ = AppRule::clampMinutes(value); }

    /// `minutes` × 60 seconds: the unused time at which an app without a rule is due; stored
    /// minutes outside the range are used clamped.
    Duration idleLimit() const {
        return static_cast<Duration>(AppRule::clampMinutes(minutes_)) * 60.0;
    }

    friend bool operator==(const OtherAppsRule&, const OtherAppsRule&) = default;

private:
    friend struct StoredForm<OtherAppsRule>;
    struct Unclamped {};
    OtherAppsRule(Unclamped, Mode mode, std::int64_t minutes) : mode(mode), minutes_(minutes) {}

    std::int64_t minutes_;
};

} // namespace lullwick

template <> struct std::hash<lullwick::OtherAppsRule> {
    std::size_t operator()(const lullwick::OtherAppsRule& rule) const noexcept {
        return lullwick::hashing::combine(std::hash<lullwick::OtherAppsRule::Mode>{}(rule.mode),
                                          rule.minutes());
    }
};
