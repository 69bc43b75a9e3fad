// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AppRule.h"
#include "JsonFields.h"
#include "StoredForm.h"

#include <string>
#include <string_view>
#include <vector>

namespace lullwick {

/// One rule as a JSON object with "bundleIdentifier", "name", "action" and "minutes", written in
/// that order. Reading accepts any order, ignores unknown members and does not clamp.
template <> struct StoredForm<AppRule> {
    static std::string encode(const AppRule& rule);
    /// A DecodingError naming the member at fault when the document is not exactly one rule.
    static Result<AppRule, DecodingError> decode(std::string_view bytes);

    static JsonFields::Json toJson(const AppRule& rule);
    /// Throws JsonFields::Failure; for decoders that hold a rule inside a larger document.
    static AppRule fromJson(const JsonFields::Json& value, std::string_view what);
};

/// The rule list as a JSON array of rule objects in list order. One bad element makes the whole
/// list unreadable.
template <> struct StoredForm<std::vector<AppRule>> {
    static std::string encode(const std::vector<AppRule>& rules);
    static Result<std::vector<AppRule>, DecodingError> decode(std::string_view bytes);
};

} // namespace lullwick
