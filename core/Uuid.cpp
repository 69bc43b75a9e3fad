// SPDX-License-Identifier: GPL-3.0-or-later
#include "Uuid.h"

namespace lullwick {

namespace {

// Converts identifiers between 16 bytes and 36 characters of text. Both directions share these
// positions, which count characters of the finished text, dashes included.
constexpr std::array<std::size_t, 4> dashPositions{8, 13, 18, 23};
constexpr std::size_t textLength = 36;

constexpr bool isDashPosition(std::size_t position) {
    for (std::size_t dash : dashPositions) {
        if (dash == position) {
            return true;
        }
    }
    return false;
}

std::optional<std::uint8_t> hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return static_cast<std::uint8_t>(c - '0');
    }
    if (c >= 'A' && c <= 'F') {
        return static_cast<std::uint8_t>(c - 'A' + 10);
    }
    if (c >= 'a' && c <= 'f') {
        return static_cast<std::uint8_t>(c - 'a' + 10);
    }
    return std::nullopt;
}

} // namespace

std::string Uuid::toString() const {
    static constexpr std::string_view digits = "0123456789ABCDEF";
    std::string text;
    text.reserve(textLength);
    for (std::size_t i = 0; i < bytes_.size(); ++i) {
        // The length so far tells where the next character lands: after 4 bytes it is 8, so a dash
        // precedes the fifth byte.
        if (isDashPosition(text.size())) {
            text.push_back('-');
        }
        text.push_back(digits[bytes_[i] >> 4]);
        text.push_back(digits[bytes_[i] & 0x0F]);
    }
    return text;
}

std::optional<Uuid> Uuid::fromString(std::string_view text) {
    // Of 36 characters 4 are dashes, which leaves 32 digits and keeps nibble / 2 within the 16
    // bytes.
    if (text.size() != textLength) {
        return std::nullopt;
    }
    Bytes bytes{};
    std::size_t nibble = 0;
    for (std::size_t position = 0; position < text.size(); ++position) {
        if (isDashPosition(position)) {
            if (text[position] != '-') {
                return std::nullopt;
            }
            continue;
        }
        auto digit = hexDigit(text[position]);
        if (!digit) {
            return std::nullopt;
        }
        std::uint8_t& byte = bytes[nibble / 2];
        // An even nibble sets the high half, an odd one is merged in: A then 5 gives 0xA0, then
        // 0xA5.
        byte = static_cast<std::uint8_t>(nibble % 2 == 0 ? *digit << 4 : byte | *digit);
        ++nibble;
    }
    return Uuid(bytes);
}

} // namespace lullwick
