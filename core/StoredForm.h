// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DecodingError.h"
#include "Result.h"

#include <string>
#include <string_view>

namespace lullwick {

/// The stored JSON form of a value kept in the settings store. Each stored type specialises it:
///
///     template <> struct StoredForm<T> {
///         static std::string encode(const T& value);                       // compact UTF-8 JSON
///         static Result<T, DecodingError> decode(std::string_view bytes);  // whole or nothing
///     };
template <class T> struct StoredForm;

} // namespace lullwick
