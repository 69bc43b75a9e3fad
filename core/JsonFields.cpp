// SPDX-License-Identifier: GPL-3.0-or-later
#include "JsonFields.h"

#include <cmath>
#include <limits>

namespace lullwick::JsonFields {

namespace {

// Being noreturn lets int64 and uint64 end in a call to this without a return after it.
[[noreturn]] void fail(std::string_view what, std::string_view problem) {
    throw Failure{std::string(what) + ": " + std::string(problem)};
}

// The double's value when it is a whole number in [low, high], which both fit a double exactly
// enough to compare against.
template <class I> std::optional<I> wholeInRange(double d) {
    // 3.0 passes here, 2.5 does not, since it truncates to 2.
    if (!std::isfinite(d) || std::trunc(d) != d) {
        return std::nullopt;
    }
    // 2^63 and 2^64 are exact doubles; anything at or above them does not fit.
    constexpr double above =
        std::numeric_limits<I>::max() == std::numeric_limits<std::int64_t>::max()
            ? 9223372036854775808.0
            : 18446744073709551616.0;
    // -2^63 is exact too, but every text down to about -2^63 - 1024 rounds to it: a float equal
    // to it may stand for a number below the range. Integer text of -2^63 itself never gets here.
    constexpr double low = std::numeric_limits<I>::min();
    // Must come before the cast, which is undefined for a double outside the range of I. For the
    // unsigned type `low` is 0 and is accepted.
    if (d >= above || d < low || (std::numeric_limits<I>::is_signed && d == low)) {
        return std::nullopt;
    }
    return static_cast<I>(d);
}

} // namespace

// One pass that tracks only depth and whether it is inside a string. It runs ahead of the parser,
// so the bytes may be malformed; bracket kinds are not matched against each other. With a limit of
// 1, "[[" returns true at the second bracket.
bool nestsDeeperThan(std::string_view bytes, std::size_t limit) {
    std::size_t depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : bytes) {
        if (inString) {
            // The character after a backslash is skipped whatever it is, so an escaped quote does
            // not end the string, while the quote after an escaped backslash does.
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            if (++depth > limit) {
                return true;
            }
            break;
        case ']':
        case '}':
            // The count is unsigned: without this test "]]" would wrap it, and the next opening
            // bracket would look too deep.
            if (depth > 0) {
                --depth;
            }
            break;
        default:
            break;
        }
    }
    return false;
}

// The reference points into `object`, which must outlive it. A value that is not an object finds
// no member and is reported as a missing key, so check with object() first for a truer message.
const Json& required(const Json& object, std::string_view key) {
    auto found = object.find(key);
    if (found == object.end()) {
        throw Failure{"No value associated with key \"" + std::string(key) + "\"."};
    }
    return *found;
}

// A member holding JSON null is present and gives a pointer to that null; nullptr means the key is
// absent.
const Json* optional(const Json& object, std::string_view key) {
    auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

const Json& object(const Json& value, std::string_view what) {
    if (!value.is_object()) {
        fail(what, "Expected to decode a dictionary.");
    }
    return value;
}

const Json& array(const Json& value, std::string_view what) {
    if (!value.is_array()) {
        fail(what, "Expected to decode an array.");
    }
    return value;
}

std::string string(const Json& value, std::string_view what) {
    if (!value.is_string()) {
        fail(what, "Expected to decode a string.");
    }
    return value.get<std::string>();
}

// Nothing is converted: 0, 1 and "true" are refused.
bool boolean(const Json& value, std::string_view what) {
    if (!value.is_boolean()) {
        fail(what, "Expected to decode a boolean.");
    }
    return value.get<bool>();
}

// The parser keeps whole numbers without a minus sign as unsigned and those with one as signed, so
// both kinds are handled. A float such as 5.0 or 1e3 is taken when it is whole.
std::int64_t int64(const Json& value, std::string_view what) {
    if (value.is_number_integer() && !value.is_number_unsigned()) {
        return value.get<std::int64_t>();
    }
    if (value.is_number_unsigned()) {
        auto u = value.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            fail(what, "Number does not fit in a signed 64-bit integer.");
        }
        return static_cast<std::int64_t>(u);
    }
    if (value.is_number_float()) {
        if (auto whole = wholeInRange<std::int64_t>(value.get<double>())) {
            return *whole;
        }
        fail(what, "Number is not a whole signed 64-bit integer.");
    }
    fail(what, "Expected to decode an integer.");
}

std::uint64_t uint64(const Json& value, std::string_view what) {
    if (value.is_number_unsigned()) {
        return value.get<std::uint64_t>();
    }
    // This test also holds for unsigned numbers, so it has to come second; what reaches it from a
    // parsed document was written with a minus sign.
    if (value.is_number_integer()) {
        fail(what, "Number does not fit in an unsigned 64-bit integer.");
    }
    if (value.is_number_float()) {
        if (auto whole = wholeInRange<std::uint64_t>(value.get<double>())) {
            return *whole;
        }
        fail(what, "Number is not a whole unsigned 64-bit integer.");
    }
    fail(what, "Expected to decode an integer.");
}

Instant instant(const Json& value, std::string_view what) {
    if (!value.is_number()) {
        fail(what, "Expected to decode a number.");
    }
    double seconds = value.get<double>();
    if (!std::isfinite(seconds)) {
        fail(what, "Number is not finite.");
    }
    return Instant{seconds};
}

Json encodeInstant(Instant at) {
    double s = at.secondsSinceReference;
    // Within ±2^53 every whole double is an exact int64.
    if (std::isfinite(s) && std::trunc(s) == s && std::fabs(s) <= 9007199254740992.0) {
        return Json(static_cast<std::int64_t>(s));
    }
    // A value that is not finite is dumped as null, which instant() refuses on reading.
    return Json(s);
}

std::string dump(const Json& document) {
    // An indent of -1 keeps everything on one line, and false leaves non-ASCII text as UTF-8
    // instead of escaping it. The library's default error handler would throw on invalid UTF-8.
    return document.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace lullwick::JsonFields
