// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/RuleEffect.h"

#include <gtest/gtest.h>
#include <unordered_set>

namespace lullwick {
namespace {

using Action = AppRule::Action;
using Mode = OtherAppsRule::Mode;

// Checks how RuleEffect classifies an app's own rule against the rule for other apps. A table runs
// through combinations of action, mode and minutes, a second test looks at minutes set past the
// constructor, and a third pins the list of cases. Each result is compared as a plain value, so
// the tests share no state and can run in any order.
TEST(RuleEffect, FollowsTheRuleAndTheRuleForOtherApps) {
    struct Case {
        Action action;
        std::int64_t minutes;
        Mode mode;
        std::int64_t otherMinutes;
        RuleEffect expected;
    };
    // With never, the minutes play no part: leaveAlone gives none, the other modes give keepsOut.
    // With hide or quit, leaveAlone gives tidies, the same action with the same minutes gives
    // sameAsOtherApps, and a difference in either gives overridesOtherApps: hide 10 against hide
    // 15 overrides.
    const Case cases[] = {
        {Action::never, 5, Mode::leaveAlone, 5, RuleEffect::none},
        {Action::never, 5, Mode::preview, 5, RuleEffect::keepsOut},
        {Action::never, 5, Mode::hide, 5, RuleEffect::keepsOut},
        {Action::never, 5, Mode::quit, 5, RuleEffect::keepsOut},
        {Action::hide, 10, Mode::hide, 10, RuleEffect::sameAsOtherApps},
        {Action::hide, 10, Mode::hide, 15, RuleEffect::overridesOtherApps},
        {Action::hide, 10, Mode::quit, 10, RuleEffect::overridesOtherApps},
        {Action::hide, 10, Mode::preview, 10, RuleEffect::overridesOtherApps},
        {Action::hide, 10, Mode::leaveAlone, 10, RuleEffect::tidies},
        {Action::quit, 10, Mode::quit, 10, RuleEffect::sameAsOtherApps},
        {Action::quit, 10, Mode::quit, 11, RuleEffect::overridesOtherApps},
        {Action::quit, 10, Mode::hide, 10, RuleEffect::overridesOtherApps},
        {Action::quit, 10, Mode::preview, 10, RuleEffect::overridesOtherApps},
        {Action::quit, 720, Mode::leaveAlone, 5, RuleEffect::tidies},
    };
    for (const Case& c : cases) {
        // The rows share one expectation, so the trace is what tells which of them failed.
        SCOPED_TRACE(std::string(AppRule::rawValue(c.action)) + " " + std::to_string(c.minutes) +
                     " vs " + std::string(OtherAppsRule::rawValue(c.mode)) + " " +
                     std::to_string(c.otherMinutes));
        EXPECT_EQ(RuleEffect(AppRule("a", "A", c.action, c.minutes),
                             OtherAppsRule(c.mode, c.otherMinutes)),
                  c.expected);
    }
}

TEST(RuleEffect, ComparesUnclampedRuleMinutesAsTheyAre) {
    AppRule rule("a", "A", Action::hide, 1);
    // Assigning the field leaves 0 in the rule, while the other rule gets its 0 through the
    // constructor. Both hide, so only a difference in minutes can give overridesOtherApps.
    rule.minutes = 0;
    EXPECT_EQ(RuleEffect(rule, OtherAppsRule(Mode::hide, 0)), RuleEffect::overridesOtherApps);
}

TEST(RuleEffect, CasesAreDistinctUnderHashing) {
    std::unordered_set<RuleEffect> set(RuleEffect::allCases.begin(), RuleEffect::allCases.end());
    // The set drops equal values, so a size of 5 needs five cases that differ from one another.
    EXPECT_EQ(set.size(), 5u);
    EXPECT_EQ(RuleEffect::allCases.front(), RuleEffect::tidies);
    EXPECT_EQ(RuleEffect::allCases.back(), RuleEffect::none);
}

} // namespace
} // namespace lullwick
