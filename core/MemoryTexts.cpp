// SPDX-License-Identifier: GPL-3.0-or-later
#include "MemoryTexts.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace lullwick::MemoryTexts {

namespace {

// Parses the kernel's memory files as views into the caller's text, without copying it. pressure
// and availability walk the text with nextLine and split it with nextWord; both helpers shorten
// the view they are given, so each call continues where the last one stopped. Numbers pass through
// percent or kibibytes, and a failure travels up as an empty optional. A last line without a
// newline is returned whole and leaves the text empty, which ends the callers' loops.
std::string_view nextLine(std::string_view& text) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    return line;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// A plain loop: find_first_of asks memchr once per character, and these files are read at
// every tick.
std::string_view nextWord(std::string_view& line) {
    std::size_t start = 0;
    while (start < line.size() && isBlank(line[start])) {
        ++start;
    }
    std::size_t end = start;
    while (end < line.size() && !isBlank(line[end])) {
        ++end;
    }
    // An empty word means the line is used up, which the callers take as the end. The blank after
    // the word stays in the line and is skipped by the next call.
    const std::string_view word = line.substr(start, end - start);
    line.remove_prefix(end);
    return word;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The kernel writes "12.34": as digits, a point and digits, few enough that the whole number and
// the power of ten are exact doubles, the quotient is the one correctly rounded double, as
// from_chars gives, without its code, which is cold at every tick.
std::optional<double> plainDecimal(std::string_view text) {
    constexpr std::size_t mostDigits = 15;
    std::uint64_t whole = 0;
    std::size_t digits = 0;
    std::size_t fraction = 0;
    bool point = false;
    for (const char c : text) {
        // A point counts only once and only after a digit; in ".5" or "1.2.3" the offending point
        // fails the digit test below.
        if (c == '.' && !point && digits > 0) {
            point = true;
            continue;
        }
        // Fifteen digits stay below 2^53, so the whole number is exact as a double and cannot
        // overflow 64 bits. Leading zeros count towards the limit too.
        if (!isDigit(c) || ++digits > mostDigits) {
            return std::nullopt;
        }
        whole = whole * 10 + static_cast<std::uint64_t>(c - '0');
        fraction += point ? 1 : 0;
    }
    if (digits == 0 || (point && fraction == 0)) {
        return std::nullopt;
    }
    double scale = 1;
    for (std::size_t i = 0; i < fraction; ++i) {
        scale *= 10;
    }
    // "12.34" arrives as whole 1234 with two fraction digits, so 1234 / 100 gives 12.34.
    return static_cast<double>(whole) / scale;
}

std::optional<double> percent(std::string_view text) {
    double value = 0;
    if (const std::optional<double> plain = plainDecimal(text)) {
        value = *plain;
    } else {
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        // from_chars stops at the first character it cannot use, so "1.5x" is caught by the end
        // check. It also accepts "inf" and "nan"; a NaN would slip through the range test below,
        // where both comparisons are false.
        if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value)) {
            return std::nullopt;
        }
    }
    if (value < 0 || value > 100) {
        return std::nullopt;
    }
    return value;
}

// "avg10=1.23 avg60=0.50 avg300=0.10 total=12345": both averages must be there.
std::optional<PressureAverages> averages(std::string_view fields) {
    std::optional<double> avg10;
    std::optional<double> avg60;
    // Fields may come in any order, and keys other than the two are skipped without reading their
    // values. A word without "=" spoils the whole line.
    for (std::string_view field = nextWord(fields); !field.empty(); field = nextWord(fields)) {
        const std::size_t equals = field.find('=');
        if (equals == std::string_view::npos) {
            return std::nullopt;
        }
        const std::string_view key = field.substr(0, equals);
        const std::string_view value = field.substr(equals + 1);
        if (key == "avg10") {
            avg10 = percent(value);
            if (!avg10) {
                return std::nullopt;
            }
        } else if (key == "avg60") {
            avg60 = percent(value);
            if (!avg60) {
                return std::nullopt;
            }
        }
    }
    if (!avg10 || !avg60) {
        return std::nullopt;
    }
    return PressureAverages{*avg10, *avg60};
}

std::optional<std::uint64_t> kibibytes(std::string_view rest) {
    const std::string_view number = nextWord(rest);
    const std::string_view unit = nextWord(rest);
    // The third nextWord call must find nothing, so "123 kB" passes while "123", "123 MB" and "123
    // kB x" do not.
    if (number.empty() || unit != "kB" || !nextWord(rest).empty()) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    // An unsigned from_chars takes no minus sign and reports a number too large for 64 bits as an
    // error, so neither wraps into a wrong figure.
    if (error != std::errc{} || end != number.data() + number.size()) {
        return std::nullopt;
    }
    return value;
}

} // namespace

std::optional<MemoryPressure> pressure(std::string_view text) {
    std::optional<PressureAverages> some;
    std::optional<PressureAverages> full;
    bool fullSeen = false;
    while (!text.empty()) {
        std::string_view line = nextLine(text);
        const std::string_view kind = nextWord(line);
        // Only the first "some" line counts; a later one matches neither branch and is ignored.
        if (kind == "some" && !some) {
            some = averages(line);
            if (!some) {
                return std::nullopt;
            }
        } else if (kind == "full" && !fullSeen) {
            // Kept apart from the value, which stays empty after an unreadable line; without the
            // flag a later "full" line would be taken instead.
            fullSeen = true;
            // A "full" line that cannot be read leaves it unknown; "some" still counts.
            full = averages(line);
        }
    }
    if (!some) {
        return std::nullopt;
    }
    return MemoryPressure{*some, full};
}

std::optional<MemoryAvailability> availability(std::string_view text) {
    std::optional<std::uint64_t> available;
    std::optional<std::uint64_t> total;
    // Stops as soon as both figures are known, leaving the rest of the text unread.
    while (!text.empty() && !(available && total)) {
        std::string_view line = nextLine(text);
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) {
            continue;
        }
        const std::string_view key = line.substr(0, colon);
        if (key == "MemAvailable" && !available) {
            available = kibibytes(line.substr(colon + 1));
            if (!available) {
                return std::nullopt;
            }
        } else if (key == "MemTotal" && !total) {
            total = kibibytes(line.substr(colon + 1));
            if (!total) {
                return std::nullopt;
            }
        }
    }
    // Refusing a total of 0 here means a returned value can be divided by its total.
    if (!available || !total || *total == 0) {
        return std::nullopt;
    }
    return MemoryAvailability{*available, *total};
}

} // namespace lullwick::MemoryTexts
