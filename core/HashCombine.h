// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <functional>

namespace lullwick::hashing {

/// Folds the hash of `value` into `seed` (the boost recipe), for hashing records field by field.
template <class T> std::size_t combine(std::size_t seed, const T& value) {
    return seed ^ (std::hash<T>{}(value) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

} // namespace lullwick::hashing
