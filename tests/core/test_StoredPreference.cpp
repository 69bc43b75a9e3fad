// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/AppRuleStoredForm.h"
#include "core/OtherAppsRuleStoredForm.h"
#include "core/StoredPreference.h"

#include <gtest/gtest.h>

namespace lullwick {
namespace {

using Rules = std::vector<AppRule>;
using StoredPreference::ReadError;

TEST(StoredPreference, NothingStoredIsNoneNotAnError) {
    auto result = StoredPreference::decode<Rules>(RawValue::Nothing{});
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, std::nullopt);
}

TEST(StoredPreference, DataIsReadAsTheTypesDocument) {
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
    ASSERT_TRUE(std::holds_alternative<DecodingError>(result.error()));
    EXPECT_EQ(std::get<DecodingError>(result.error()), StoredForm<Rules>::decode(bytes).error());

    // Valid JSON of the wrong shape is the decoder's error too, not a type error.
    auto wrongShape = StoredPreference::decode<OtherAppsRule>(RawValue::Data{"[]"});
    ASSERT_FALSE(wrongShape);
    EXPECT_TRUE(std::holds_alternative<DecodingError>(wrongShape.error()));
}

TEST(StoredPreference, AnyOtherKindOfValueIsInvalidType) {
    const StoredRawValue others[] = {
        std::string("[]"), 0.0, true, RawValue::Date{Instant{5}}, RawValue::Other{},
    };
    for (const StoredRawValue& value : others) {
        SCOPED_TRACE(value.index());
        auto result = StoredPreference::decode<Rules>(value);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), StoredPreference::Failure(ReadError::invalidType));
    }
}

} // namespace
} // namespace lullwick
