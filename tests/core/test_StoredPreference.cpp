// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/AppRuleStoredForm.h"
#include "core/OtherAppsRuleStoredForm.h"
#include "core/RizuLogStoredForm.h"
#include "core/StoredPreference.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace lullwick {
namespace {

using Rules = std::vector<AppRule>;
using StoredPreference::ReadError;

// An unknown member before the known ones, nested `depth` deep; brackets in strings count for
// nothing.
std::string withDeepUnknownMember(std::size_t depth, const std::string& known) {
    // The string value carries four opening brackets, so a depth count that looked inside strings
    // would reject a document that is within the limit. A depth of 2 gives the member "extra" the
    // value [[]], inside the one level of the object itself.
    return "{\"text\":\"[[{{\",\"extra\":" + std::string(depth, '[') + std::string(depth, ']') +
           "," + known + "}";
}

TEST(StoredPreference, DeeplyNestedUnknownMembersAreRejectedWithoutCrashing) {
    const std::string rule = R"("bundleIdentifier":"a","name":"A","action":"hide","minutes":5)";
    const std::string otherApps = R"("mode":"hide","minutes":9)";
    const std::string log = R"("entries":[])";
    // The decode call is a template on the type read, so each row wraps its own call in a function
    // and one loop can drive all three.
    struct Case {
        const char* what;
        std::function<bool(const std::string&)> reads;
        std::string known;
        // The document sits inside this much of its own nesting.
        std::size_t ownDepth;
    };
    // The rules are a list, so their object sits inside an array and takes up 2 levels; the other
    // two documents are a bare object and take up 1.
    const Case cases[] = {
        {"rules",
         [](const std::string& bytes) {
             return StoredPreference::decode<Rules>(RawValue::Data{"[" + bytes + "]"}).ok();
         },
         rule, 2},
        {"other apps",
         [](const std::string& bytes) {
             return StoredPreference::decode<OtherAppsRule>(RawValue::Data{bytes}).ok();
         },
         otherApps, 1},
        {"log",
         [](const std::string& bytes) {
             return StoredPreference::decode<RizuLog>(RawValue::Data{bytes}).ok();
         },
         log, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A reader that recursed once per level without a limit could run out of stack here; the
        // test wants an ordinary failed result.
        EXPECT_FALSE(c.reads(withDeepUnknownMember(50'000, c.known)));
        // The shallowest document that must fail: for the rules, maximumDepth - 1 brackets inside
        // 2 levels of their own make maximumDepth + 1.
        EXPECT_FALSE(
            c.reads(withDeepUnknownMember(JsonFields::maximumDepth + 1 - c.ownDepth, c.known)));
        // Up to the limit an unknown member is still ignored.
        EXPECT_TRUE(c.reads(withDeepUnknownMember(JsonFields::maximumDepth - c.ownDepth, c.known)));
    }
}

TEST(StoredPreference, NothingStoredIsNoneNotAnError) {
    // The result itself succeeds and carries an empty optional, which keeps a missing value apart
    // from a failed read.
    auto result = StoredPreference::decode<Rules>(RawValue::Nothing{});
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, std::nullopt);
}

TEST(StoredPreference, DataIsReadAsTheTypesDocument) {
    // A stored empty list is a value: the result succeeds, the optional is filled and the list
    // inside it is empty. Nothing stored would leave the optional empty instead.
    auto empty = StoredPreference::decode<Rules>(RawValue::Data{"[]"});
    ASSERT_TRUE(empty);
    ASSERT_TRUE(empty->has_value());
    EXPECT_TRUE((*empty)->empty());

    auto other =
        StoredPreference::decode<OtherAppsRule>(RawValue::Data{R"({"mode":"hide","minutes":9})"});
    ASSERT_TRUE(other);
    EXPECT_EQ(*other, OtherAppsRule(OtherAppsRule::Mode::hide, 9));
}

TEST(StoredPreference, BadDataGivesTheDecodersOwnError) {
    const std::string bytes = "not json";
    auto result = StoredPreference::decode<Rules>(RawValue::Data{bytes});
    ASSERT_FALSE(result);
    // Asserted first because std::get throws when the variant holds the other kind of error.
    ASSERT_TRUE(std::holds_alternative<DecodingError>(result.error()));
    // The same bytes go straight through StoredForm, so the preference has to hand on the
    // decoder's error unchanged.
    EXPECT_EQ(std::get<DecodingError>(result.error()), StoredForm<Rules>::decode(bytes).error());

    // Valid JSON of the wrong shape is the decoder's error too, not a type error.
    auto wrongShape = StoredPreference::decode<OtherAppsRule>(RawValue::Data{"[]"});
    ASSERT_FALSE(wrongShape);
    EXPECT_TRUE(std::holds_alternative<DecodingError>(wrongShape.error()));
}

TEST(StoredPreference, AnyOtherKindOfValueIsInvalidType) {
    // The string holds the same text that reads as an empty list when it comes as Data, so the
    // kind of value decides, not its content.
    const StoredRawValue others[] = {
        std::string("[]"), 0.0, true, RawValue::Date{Instant{5}}, RawValue::Other{},
    };
    for (const StoredRawValue& value : others) {
        // The index tells which kind of value failed.
        SCOPED_TRACE(value.index());
        auto result = StoredPreference::decode<Rules>(value);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), StoredPreference::Failure(ReadError::invalidType));
    }
}

} // namespace
} // namespace lullwick
