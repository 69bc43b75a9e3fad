// SPDX-License-Identifier: GPL-3.0-or-later
#include "RuleEffect.h"

namespace lullwick {

namespace {

// Classifies a per-app rule by setting it against the rule for other apps; the constructor stores
// the result. A rule of never is settled first, so the switch sees only rules that act.
RuleEffect::Value effect(const AppRule& rule, const OtherAppsRule& otherApps) {
    using Mode = OtherAppsRule::Mode;
    using Action = AppRule::Action;
    if (rule.action == Action::never) {
        return otherApps.mode == Mode::leaveAlone ? RuleEffect::none : RuleEffect::keepsOut;
    }
    switch (otherApps.mode) {
    case Mode::leaveAlone:
        return RuleEffect::tidies;
    case Mode::preview:
        return RuleEffect::overridesOtherApps;
    case Mode::hide:
        // Action and minutes must both match: hide after 30 against hide after 30 is the same,
        // against hide after 45 it overrides.
        return rule.action == Action::hide && rule.minutes == otherApps.minutes()
                   ? RuleEffect::sameAsOtherApps
                   : RuleEffect::overridesOtherApps;
    case Mode::quit:
        return rule.action == Action::quit && rule.minutes == otherApps.minutes()
                   ? RuleEffect::sameAsOtherApps
                   : RuleEffect::overridesOtherApps;
    }
    return RuleEffect::overridesOtherApps;
}

} // namespace

RuleEffect::RuleEffect(const AppRule& rule, const OtherAppsRule& otherApps)
    : value_(effect(rule, otherApps)) {}

} // namespace lullwick
