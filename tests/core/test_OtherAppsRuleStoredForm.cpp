// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/OtherAppsRuleStoredForm.h"

#include <gtest/gtest.h>

namespace lullwick {
namespace {

using Mode = OtherAppsRule::Mode;
using Form = StoredForm<OtherAppsRule>;

// The text is compared exactly, so mode must come before minutes and no spaces may appear.
TEST(OtherAppsRuleStoredForm, WritesModeThenMinutes) {
    EXPECT_EQ(Form::encode(OtherAppsRule(Mode::leaveAlone, 5)),
              R"({"mode":"leaveAlone","minutes":5})");
    EXPECT_EQ(Form::encode(OtherAppsRule(Mode::quit, 720)), R"({"mode":"quit","minutes":720})");
}

TEST(OtherAppsRuleStoredForm, RoundTripsEveryMode) {
    for (Mode mode : OtherAppsRule::allModes) {
        // 42 lies inside the range, so the constructor keeps it and only the mode varies.
        OtherAppsRule rule(mode, 42);
        auto decoded = Form::decode(Form::encode(rule));
        ASSERT_TRUE(decoded) << decoded.error().message;
        EXPECT_EQ(*decoded, rule);
    }
}

TEST(OtherAppsRuleStoredForm, ReadsAnyOrderDropsUnknownMembersAndDoesNotClamp) {
    auto decoded = Form::decode(R"({"minutes":900,"comment":"x","mode":"preview"})");
    ASSERT_TRUE(decoded) << decoded.error().message;
    EXPECT_EQ(decoded->mode, Mode::preview);
    // Decoding does not go through the clamp, so 900 stays.
    EXPECT_EQ(decoded->minutes(), 900);
    // Writing the rule back keeps the 900 as well; only the unknown "comment" member is lost.
    EXPECT_EQ(Form::encode(*decoded), R"({"mode":"preview","minutes":900})");

    auto zero = Form::decode(R"({"mode":"hide","minutes":0})");
    ASSERT_TRUE(zero);
    EXPECT_EQ(zero->minutes(), 0);
    // Assigning afterwards clamps again.
    OtherAppsRule assigned = *zero;
    // Even setting a rule to its own value changes it when that value is out of range: 0 becomes
    // 1.
    assigned.setMinutes(assigned.minutes());
    EXPECT_EQ(assigned.minutes(), 1);
}

// Both members are required and their types are strict. A valid object inside an array is refused,
// as are an AppRule action used as the mode, a fraction such as 5.25, a number one past the 64-bit
// maximum, and an object without its closing brace.
TEST(OtherAppsRuleStoredForm, RejectsDocumentsThatDoNotFit) {
    const char* bad[] = {
        "",
        "[]",
        R"([{"mode":"hide","minutes":5}])",
        R"({"mode":"hide"})",
        R"({"minutes":5})",
        R"({"mode":"never","minutes":5})",
        R"({"mode":"LeaveAlone","minutes":5})",
        R"({"mode":3,"minutes":5})",
        R"({"mode":"hide","minutes":"5"})",
        R"({"mode":"hide","minutes":5.25})",
        R"({"mode":"hide","minutes":false})",
        R"({"mode":"hide","minutes":9223372036854775808})",
        R"({"mode":"hide","minutes":5)",
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(Form::decode(text));
    }
}

} // namespace
} // namespace lullwick
