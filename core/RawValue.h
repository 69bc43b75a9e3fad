// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Instant.h"

#include <string>
#include <variant>

namespace lullwick {

/// What the settings store returned for a key, in the core's own terms.
namespace RawValue {
struct Nothing {
    friend bool operator==(const Nothing&, const Nothing&) = default;
};
/// A byte blob.
struct Data {
    std::string bytes;
    friend bool operator==(const Data&, const Data&) = default;
};
struct Date {
    Instant at;
    friend bool operator==(const Date&, const Date&) = default;
};
/// Any other kind of value (a list, a map, a type the core does not know).
struct Other {
    friend bool operator==(const Other&, const Other&) = default;
};
} // namespace RawValue

using StoredRawValue = std::variant<RawValue::Nothing, RawValue::Data, std::string, double, bool,
                                    RawValue::Date, RawValue::Other>;

} // namespace lullwick
