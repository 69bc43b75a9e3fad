// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HashCombine.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace lullwick {

/// A 128-bit identifier. The core never makes new ones: the monitor brings their bytes from the
/// platform's random generator.
class Uuid {
public:
    using Bytes = std::array<std::uint8_t, 16>;

    /// The nil identifier, all zeros.
    constexpr Uuid() = default;
    constexpr explicit Uuid(const Bytes& bytes) : bytes_(bytes) {}

    constexpr const Bytes& bytes() const { return bytes_; }

    /// The 36-character 8-4-4-4-12 form in upper-case hexadecimal.
    std::string toString() const;
    /// The identifier written in the 8-4-4-4-12 form, digits in either case; none for any other
    /// text (no braces, no missing dashes, no surrounding spaces).
    static std::optional<Uuid> fromString(std::string_view text);

    friend constexpr bool operator==(const Uuid&, const Uuid&) = default;

private:
    Bytes bytes_{};
};

} // namespace lullwick

template <> struct std::hash<lullwick::Uuid> {
    std::size_t operator()(const lullwick::Uuid& uuid) const noexcept {
        std::uint64_t high = 0;
        std::uint64_t low = 0;
        for (std::size_t i = 0; i < 8; ++i) {
            high = (high << 8) | uuid.bytes()[i];
            low = (low << 8) | uuid.bytes()[i + 8];
        }
        return lullwick::hashing::combine(std::hash<std::uint64_t>{}(high), low);
    }
};
