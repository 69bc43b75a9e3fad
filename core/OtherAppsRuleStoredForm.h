// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "OtherAppsRule.h"
#include "StoredForm.h"

#include <string>
#include <string_view>

namespace lullwick {

/// The rule for other apps as a JSON object with "mode" and "minutes", written in that order.
/// Reading accepts any order, ignores unknown members and keeps the stored minutes unclamped.
template <> struct StoredForm<OtherAppsRule> {
    static std::string encode(const OtherAppsRule& rule);
    /// A DecodingError naming the member at fault when the document is not such an object.
    static Result<OtherAppsRule, DecodingError> decode(std::string_view bytes);
};

} // namespace lullwick
