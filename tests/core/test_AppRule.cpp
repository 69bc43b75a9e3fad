// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/AppRule.h"

#include <gtest/gtest.h>
#include <limits>
#include <unordered_set>

namespace lullwick {
namespace {

using Action = AppRule::Action;

// Each row goes through both the static clampMinutes and the constructor, so the two must keep the
// same range. Values below 1 become 1 and values above 720 become 720, while 2 and 719 pass
// unchanged. The two 64-bit extremes are there because a clamp that did arithmetic before
// comparing could overflow on them.
TEST(AppRule, ConstructionClampsMinutesIntoTheRange) {
    struct Case {
        std::int64_t given;
        std::int64_t kept;
    };
    const Case cases[] = {
        {std::numeric_limits<std::int64_t>::min(), 1},
        {-5, 1},
        {0, 1},
        {1, 1},
        {2, 2},
        {719, 719},
        {720, 720},
        {721, 720},
        {std::numeric_limits<std::int64_t>::max(), 720},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        EXPECT_EQ(AppRule::clampMinutes(c.given), c.kept);
        EXPECT_EQ(AppRule("a", "A", Action::hide, c.given).minutes, c.kept);
    }
}

// Only construction clamps. minutes is a plain field, so 0 and 900 stay as written, and code that
// needs a value in range has to bound it when it is used.
TEST(AppRule, AssigningMinutesDoesNotClamp) {
    AppRule rule("a", "A", Action::quit, 10);
    rule.minutes = 0;
    EXPECT_EQ(rule.minutes, 0);
    rule.minutes = 900;
    EXPECT_EQ(rule.minutes, 900);
}

// Both ends belong to the range: 12 hours is 12 * 60 = 720, which is contained, while 721 is not.
TEST(AppRule, MinuteRangeIsOneThroughTwelveHours) {
    EXPECT_EQ(AppRule::minuteRange.lowerBound, 1);
    EXPECT_EQ(AppRule::minuteRange.upperBound, 720);
    EXPECT_FALSE(AppRule::minuteRange.contains(0));
    EXPECT_TRUE(AppRule::minuteRange.contains(720));
    EXPECT_FALSE(AppRule::minuteRange.contains(721));
}

// The limit is clamped minutes times 60, so 7 minutes give 420 seconds.
TEST(AppRule, IdleLimitIsMinutesInSeconds) {
    EXPECT_DOUBLE_EQ(AppRule("a", "A", Action::hide, 7).idleLimit(), 420.0);
    AppRule huge("a", "A", Action::hide, 1);
    // The maximum is assigned through the field because the constructor would already have reduced
    // it to 720.
    huge.minutes = std::numeric_limits<std::int64_t>::max();
    // A stored value out of range keeps its minutes and is used as the nearest in range.
    EXPECT_DOUBLE_EQ(huge.idleLimit(), 720 * 60.0);
    EXPECT_EQ(huge.minutes, std::numeric_limits<std::int64_t>::max());
    // Below the range the nearest value is 1 minute, so -3 gives 60 seconds and never a negative
    // limit.
    huge.minutes = -3;
    EXPECT_DOUBLE_EQ(huge.idleLimit(), 60.0);
}

TEST(AppRule, ActionsConvertToAndFromTheirCaseNames) {
    // The outer parentheses are needed: braces do not shield commas from the preprocessor, which
    // would otherwise split the array into several macro arguments.
    EXPECT_EQ(AppRule::allActions, (std::array{Action::hide, Action::quit, Action::never}));
    for (Action action : AppRule::allActions) {
        EXPECT_EQ(AppRule::actionFromRawValue(AppRule::rawValue(action)), action);
    }
    EXPECT_EQ(AppRule::rawValue(Action::hide), "hide");
    EXPECT_EQ(AppRule::rawValue(Action::quit), "quit");
    EXPECT_EQ(AppRule::rawValue(Action::never), "never");
    // Matching is exact, so case and a trailing space both count. "leaveAlone" is a mode of
    // OtherAppsRule, not an action, and must not be accepted here.
    for (const char* raw : {"", "Hide", "QUIT", "never ", "leaveAlone"}) {
        SCOPED_TRACE(raw);
        EXPECT_EQ(AppRule::actionFromRawValue(raw), std::nullopt);
    }
}

TEST(AppRule, EqualityAndHashingCoverEveryField) {
    const AppRule base("com.example.a", "A", Action::hide, 10);
    // Each variant changes one field of base, so an equality that skipped that field would fail on
    // its row.
    const AppRule variants[] = {
        AppRule("com.example.b", "A", Action::hide, 10),
        AppRule("com.example.a", "B", Action::hide, 10),
        AppRule("com.example.a", "A", Action::quit, 10),
        AppRule("com.example.a", "A", Action::hide, 11),
    };
    std::unordered_set<AppRule> set{base};
    EXPECT_TRUE(set.contains(AppRule("com.example.a", "A", Action::hide, 10)));
    for (const AppRule& other : variants) {
        SCOPED_TRACE(other.bundleIdentifier + "/" + other.name);
        EXPECT_NE(base, other);
        EXPECT_FALSE(set.contains(other));
    }
}

// An identifier ending in ".*" covers whatever starts with the part before the star, dot included.
// The prefix here is "com.jetbrains.", which covers that bare prefix itself but neither
// "com.jetbrains" nor "com.jetbrainsX".
TEST(AppRule, WildcardCoversOnlyIdentifiersWithTheDottedPrefix) {
    const AppRule wildcard("com.jetbrains.*", "JetBrains apps", Action::never, 5);
    EXPECT_TRUE(wildcard.isWildcard());
    struct Case {
        const char* identifier;
        bool covered;
    };
    const Case cases[] = {
        {"com.jetbrains.intellij", true},  {"com.jetbrains.", true},
        {"com.jetbrains", false},          {"com.jetbrainsX", false},
        {"com.jetbrainsXintellij", false}, {"org.jetbrains.intellij", false},
        {"COM.JETBRAINS.intellij", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.identifier);
        EXPECT_EQ(wildcard.wildcardCovers(c.identifier), c.covered);
    }
    // Without the star the rule is no wildcard, so it covers nothing here even though its
    // identifier is a true prefix of the one asked about.
    const AppRule plain("com.jetbrains.", "Plain", Action::never, 5);
    EXPECT_FALSE(plain.isWildcard());
    EXPECT_FALSE(plain.wildcardCovers("com.jetbrains.intellij"));
    // A star alone is not enough; the dot before it is required.
    EXPECT_FALSE(AppRule("com*", "Star", Action::never, 5).isWildcard());
}

} // namespace
} // namespace lullwick
