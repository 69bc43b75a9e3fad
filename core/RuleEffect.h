// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AppRule.h"
#include "OtherAppsRule.h"

#include <array>
#include <functional>

namespace lullwick {

/// How a per-app rule relates to the rule for other apps, as the rule list shows it.
class RuleEffect {
public:
    enum Value {
        /// The app is tidied where otherwise it would not be.
        tidies,
        /// A different treatment by the rule for other apps is replaced.
        overridesOtherApps,
        /// Exactly what the rule for other apps would do anyway.
        sameAsOtherApps,
        /// The app is kept out of a rule for other apps that would touch it.
        keepsOut,
        /// The app is kept out where nothing would touch it anyway.
        none,
    };

    static constexpr std::array<Value, 5> allCases{tidies, overridesOtherApps, sameAsOtherApps,
                                                   keepsOut, none};

    constexpr RuleEffect(Value value) : value_(value) {}
    /// The effect of `rule` given the current rule for other apps.
    RuleEffect(const AppRule& rule, const OtherAppsRule& otherApps);

    /// Comparisons and switches go through the case.
    constexpr operator Value() const { return value_; }
    constexpr Value value() const { return value_; }

private:
    Value value_;
};

} // namespace lullwick

template <> struct std::hash<lullwick::RuleEffect> {
    std::size_t operator()(lullwick::RuleEffect effect) const noexcept {
        return std::hash<int>{}(static_cast<int>(effect.value()));
    }
};
