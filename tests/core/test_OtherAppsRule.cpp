// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/OtherAppsRule.h"

#include <gtest/gtest.h>
#include <limits>
#include <unordered_set>

namespace lullwick {
namespace {

using Mode = OtherAppsRule::Mode;

// Here minutes can be changed only through setMinutes, which applies the same 1 to 720 bounds as
// the constructor. AppRule differs: its minutes field takes any value.
TEST(OtherAppsRule, ClampsOnConstructionAndOnEveryAssignment) {
    struct Case {
        std::int64_t given;
        std::int64_t kept;
    };
    const Case cases[] = {
        {std::numeric_limits<std::int64_t>::min(), 1},
        {-1, 1},
        {0, 1},
        {1, 1},
        {360, 360},
        {720, 720},
        {721, 720},
        {std::numeric_limits<std::int64_t>::max(), 720},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        EXPECT_EQ(OtherAppsRule(Mode::hide, c.given).minutes(), c.kept);
        // The start value 30 is not an expected result in any row, so a setter that ignored its
        // argument would be caught.
        OtherAppsRule assigned(Mode::hide, 30);
        assigned.setMinutes(c.given);
        EXPECT_EQ(assigned.minutes(), c.kept);
    }
}

// Minutes times 60: 5 give 300 seconds, and the upper bound of 720 gives 43200.
TEST(OtherAppsRule, IdleLimitIsMinutesInSeconds) {
    EXPECT_DOUBLE_EQ(OtherAppsRule(Mode::quit, 5).idleLimit(), 300.0);
    EXPECT_DOUBLE_EQ(OtherAppsRule(Mode::quit, 720).idleLimit(), 43200.0);
}

TEST(OtherAppsRule, ModesConvertToAndFromTheirCaseNames) {
    EXPECT_EQ(OtherAppsRule::allModes,
              (std::array{Mode::leaveAlone, Mode::preview, Mode::hide, Mode::quit}));
    // The names are written out and not derived, because the stored form uses them: renaming one
    // would make documents already saved unreadable.
    const std::pair<Mode, const char*> names[] = {
        {Mode::leaveAlone, "leaveAlone"},
        {Mode::preview, "preview"},
        {Mode::hide, "hide"},
        {Mode::quit, "quit"},
    };
    for (const auto& [mode, name] : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(OtherAppsRule::rawValue(mode), name);
        EXPECT_EQ(OtherAppsRule::modeFromRawValue(name), mode);
    }
    // Case must match exactly. "never" is an action of AppRule and not a mode, so the two sets of
    // names must not be mixed.
    for (const char* raw : {"", "leavealone", "never", "Preview"}) {
        SCOPED_TRACE(raw);
        EXPECT_EQ(OtherAppsRule::modeFromRawValue(raw), std::nullopt);
    }
}

TEST(OtherAppsRule, EqualityAndHashingCoverBothFields) {
    const OtherAppsRule base(Mode::hide, 10);
    std::unordered_set<OtherAppsRule> set{base};
    EXPECT_EQ(base, OtherAppsRule(Mode::hide, 10));
    EXPECT_TRUE(set.contains(OtherAppsRule(Mode::hide, 10)));
    // Each of the two differs from base in one field, so both fields have to take part in the
    // comparison.
    for (const OtherAppsRule& other :
         {OtherAppsRule(Mode::quit, 10), OtherAppsRule(Mode::hide, 11)}) {
        EXPECT_NE(base, other);
        EXPECT_FALSE(set.contains(other));
    }
}

} // namespace
} // namespace lullwick
