// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DecodingError.h"
#include "RawValue.h"
#include "Result.h"
#include "StoredForm.h"

#include <optional>
#include <utility>
#include <variant>

/// Typed reading of a value from the settings store.
namespace lullwick::StoredPreference {

enum class ReadError {
    /// The stored value is not a byte blob.
    invalidType,
};

/// Either the stored value is of the wrong kind, or its JSON is not a valid document of the type.
using Failure = std::variant<ReadError, DecodingError>;

/// Reads a `T` from what the settings store returned for a key: none when nothing is stored,
/// the value when a byte blob holds a valid document (read with `StoredForm<T>`), the decoder's
/// own error when it does not, and `invalidType` for any other kind of value.
template <class T> Result<std::optional<T>, Failure> decode(const StoredRawValue& from) {
    if (std::holds_alternative<RawValue::Nothing>(from)) {
        return std::optional<T>();
    }
    if (const auto* data = std::get_if<RawValue::Data>(&from)) {
        auto decoded = StoredForm<T>::decode(data->bytes);
        if (!decoded) {
            return Failure(decoded.error());
        }
        return std::optional<T>(std::move(decoded).value());
    }
    return Failure(ReadError::invalidType);
}

} // namespace lullwick::StoredPreference
