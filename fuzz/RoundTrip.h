// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What every decoder under fuzzing must hold: it returns, and whatever it accepts encodes to a
// document that reads back as the same value and encodes the same way again.

#include "core/StoredForm.h"
#include "core/StoredPreference.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace lullwick::fuzz {

template <class T> void checkRoundTrip(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    auto read = StoredPreference::decode<T>(RawValue::Data{bytes});
    if (!read || !read->has_value()) {
        return;
    }
    const T& value = **read;
    std::string encoded = StoredForm<T>::encode(value);
    auto again = StoredForm<T>::decode(encoded);
    if (!again || !(*again == value) || StoredForm<T>::encode(*again) != encoded) {
        std::abort();
    }
}

} // namespace lullwick::fuzz
