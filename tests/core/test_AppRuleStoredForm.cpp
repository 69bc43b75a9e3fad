// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/AppRuleStoredForm.h"

#include <gtest/gtest.h>
#include <limits>

namespace lullwick {
namespace {

using Action = AppRule::Action;
using Rules = std::vector<AppRule>;
using Form = StoredForm<Rules>;

// The encoded text is compared character by character, which fixes the member order, the absence
// of spaces, the escaping of quotes and the writing of non-ASCII letters as they are rather than
// as escapes.
TEST(AppRuleStoredForm, WritesTheFourMembersInOrderCompactly) {
    const Rules rules{AppRule("com.apple.finder", "Finder", Action::never, 5),
                      AppRule("com.example.\"quoted\"", "Ünïcode", Action::quit, 720)};
    EXPECT_EQ(Form::encode(rules),
              R"([{"bundleIdentifier":"com.apple.finder","name":"Finder","action":"never",)"
              R"("minutes":5},{"bundleIdentifier":"com.example.\"quoted\"","name":"Ünïcode",)"
              R"("action":"quit","minutes":720}])");
    // An empty list still encodes to a valid document, so it can be told apart from empty text,
    // which decode refuses.
    EXPECT_EQ(Form::encode({}), "[]");
    // A single rule has the same object form as a list element, only without the brackets.
    EXPECT_EQ(StoredForm<AppRule>::encode(AppRule("a", "A", Action::hide, 3)),
              R"({"bundleIdentifier":"a","name":"A","action":"hide","minutes":3})");
}

// Members are found by name, not by position. Unknown ones are skipped whatever their type, here
// an object and a null, and they are gone once the list is encoded again.
TEST(AppRuleStoredForm, ReadsAnyMemberOrderAndDropsUnknownMembers) {
    auto decoded = Form::decode(R"([{"minutes":7,"extra":{"x":[1,2]},"action":"hide",)"
                                R"("name":"Mail","bundleIdentifier":"com.apple.mail","n":null}])");
    // This has to stop the test on failure, because the next lines dereference the result.
    ASSERT_TRUE(decoded) << decoded.error().message;
    EXPECT_EQ(*decoded, Rules{AppRule("com.apple.mail", "Mail", Action::hide, 7)});
    EXPECT_EQ(
        Form::encode(*decoded),
        R"([{"bundleIdentifier":"com.apple.mail","name":"Mail","action":"hide","minutes":7}])");
}

// Decoding bypasses the constructor's clamp, so 900 stays 900 and 0 stays 0. What counts is the
// value and not its spelling: 5.0 reads as 5 and 1e2 as 100. The 64-bit limits must survive
// exactly, which rules out reading integers through a double, where 9223372036854775807 would
// round up to 2^63.
TEST(AppRuleStoredForm, KeepsStoredMinutesUnclamped) {
    struct Case {
        const char* minutes;
        std::int64_t kept;
    };
    const Case cases[] = {
        {"900", 900},
        {"0", 0},
        {"-3", -3},
        {"5.0", 5},
        {"1e2", 100},
        {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
        {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minutes);
        // The number is spliced in as text so that spellings such as 5.0 and 1e2 reach the decoder
        // unchanged.
        auto decoded = Form::decode(std::string(R"([{"bundleIdentifier":"a","name":"A",)") +
                                    R"("action":"quit","minutes":)" + c.minutes + "}]");
        ASSERT_TRUE(decoded) << decoded.error().message;
        ASSERT_EQ(decoded->size(), 1u);
        EXPECT_EQ(decoded->front().minutes, c.kept);
    }
}

// Decoding is all or nothing: no partial list comes back and no default fills a gap.
TEST(AppRuleStoredForm, RejectsTheWholeListWhenAnythingDoesNotFit) {
    const std::string good = R"({"bundleIdentifier":"a","name":"A","action":"hide","minutes":5})";
    // The rows cover text that is not JSON, a top level or element of the wrong type, each member
    // missing in turn, unknown or wrongly cased actions, wrong member types, and text after the
    // closing bracket. Among the numbers, 5.5 is not whole, 9223372036854775808 and
    // -9223372036854775809 lie one past the 64-bit limits, and 1e19 is whole but too large.
    const char* bad[] = {
        "",
        "not json",
        "{}",
        "null",
        R"("[]")",
        "[1]",
        "[[]]",
        R"([{"bundleIdentifier":"a","name":"A","action":"hide"}])",
        R"([{"name":"A","action":"hide","minutes":5}])",
        R"([{"bundleIdentifier":"a","action":"hide","minutes":5}])",
        R"([{"bundleIdentifier":"a","name":"A","minutes":5}])",
        R"([{"bundleIdentifier":"a","name":"A","action":"sleep","minutes":5}])",
        R"([{"bundleIdentifier":"a","name":"A","action":"Hide","minutes":5}])",
        R"([{"bundleIdentifier":"a","name":"A","action":null,"minutes":5}])",
        R"([{"bundleIdentifier":1,"name":"A","action":"hide","minutes":5}])",
        R"([{"bundleIdentifier":"a","name":["A"],"action":"hide","minutes":5}])",
        R"([{"bundleIdentifier":"a","name":"A","action":"hide","minutes":"5"}])",
        R"([{"bundleIdentifier":"a","name":"A","action":"hide","minutes":5.5}])",
        R"([{"bundleIdentifier":"a","name":"A","action":"hide","minutes":true}])",
        R"([{"bundleIdentifier":"a","name":"A","action":"hide","minutes":null}])",
        R"([{"bundleIdentifier":"a","name":"A","action":"hide","minutes":9223372036854775808}])",
        R"([{"bundleIdentifier":"a","name":"A","action":"hide","minutes":-9223372036854775809}])",
        R"([{"bundleIdentifier":"a","name":"A","action":"hide","minutes":1e19}])",
        R"([{"bundleIdentifier":"a","name":"A","action":"hide","minutes":5}])"
        " trailing",
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(Form::decode(text));
    }
    // One bad element spoils a list of good ones.
    auto mixed =
        Form::decode("[" + good + "," + good +
                     R"(,{"bundleIdentifier":"b","name":"B","action":"nope","minutes":5}])");
    // The result must be known to hold an error before error() is read below.
    ASSERT_FALSE(mixed);
    // The two good elements come first, so this also shows that rules already read are not
    // returned. The message must point at the member that failed.
    EXPECT_NE(mixed.error().message.find("action"), std::string::npos) << mixed.error().message;
}

// A missing member and one of the wrong type must both be reported by name. Only the name is
// looked for, so the rest of the wording may change.
TEST(AppRuleStoredForm, ErrorsNameTheMemberAtFault) {
    auto missing = Form::decode(R"([{"bundleIdentifier":"a","name":"A","action":"hide"}])");
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().message.find("minutes"), std::string::npos);
    // The string "5" is not converted to a number; it counts as a type error.
    auto mistyped = Form::decode(R"([{"bundleIdentifier":"a","name":"A","action":"hide",)"
                                 R"("minutes":"5"}])");
    ASSERT_FALSE(mistyped);
    EXPECT_NE(mistyped.error().message.find("minutes"), std::string::npos);
}

// The list is a sequence and not a map: three rules sharing one identifier come back as three, in
// the same order.
TEST(AppRuleStoredForm, RoundTripsEveryActionAndDuplicateIdentifiers) {
    Rules rules;
    for (Action action : AppRule::allActions) {
        rules.emplace_back("com.example.same", "Same", action, 12);
    }
    // Empty identifiers and names are valid in the stored form.
    rules.emplace_back("", "", Action::never, 1);
    // Set through the field, since the constructor would turn the minimum into 1 and the extreme
    // would not be tested.
    rules.back().minutes = std::numeric_limits<std::int64_t>::min();
    auto decoded = Form::decode(Form::encode(rules));
    ASSERT_TRUE(decoded) << decoded.error().message;
    EXPECT_EQ(*decoded, rules);
}

TEST(AppRuleStoredForm, ReadsASingleRule) {
    auto decoded = StoredForm<AppRule>::decode(
        R"({"action":"never","minutes":900,"name":"Finder","bundleIdentifier":"com.apple.finder"})");
    ASSERT_TRUE(decoded) << decoded.error().message;
    // Built with 1 and then assigned, because passing 900 to the constructor would give 720 and
    // the comparison would fail.
    AppRule expected("com.apple.finder", "Finder", Action::never, 1);
    expected.minutes = 900;
    EXPECT_EQ(*decoded, expected);
    // The single-rule form does not accept a list, not even an empty one.
    EXPECT_FALSE(StoredForm<AppRule>::decode("[]"));
}

} // namespace
} // namespace lullwick
