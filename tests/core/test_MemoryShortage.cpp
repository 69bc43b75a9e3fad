// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/MemoryShortage.h"

#include <cctype>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace lullwick {
namespace {

// Tests the step from one memory state to the next, given a reading of pressure, available memory,
// both or neither. Shortage has one set of marks for entering and an easier set for staying, so
// the result depends on the previous state as well as on the reading. A table covers single steps,
// and a sequence then feeds each result back in as the next previous state.
constexpr std::uint64_t totalKiB = 8 * 1024 * 1024;

// Passing std::nullopt leaves the full averages out altogether, which is not the same reading as
// the default of 0.
MemoryReading pressure(double someAvg10, double someAvg60, std::optional<double> fullAvg10 = 0) {
    MemoryReading reading;
    reading.pressure = MemoryPressure{{someAvg10, someAvg60}, std::nullopt};
    if (fullAvg10) {
        reading.pressure->full = PressureAverages{*fullAvg10, 0};
    }
    return reading;
}

MemoryReading available(double share) {
    MemoryReading reading;
    // Rounds up so that a share on a mark is not pushed below it: 0.10 of 8388608 KiB is 838860.8,
    // and 838860 would already be less than 10 %.
    reading.availability =
        MemoryAvailability{static_cast<std::uint64_t>(std::ceil(share * totalKiB)), totalKiB};
    return reading;
}

MemoryReading both(const MemoryReading& pressureReading, const MemoryReading& availableReading) {
    return {pressureReading.pressure, availableReading.availability};
}

struct Case {
    const char* name;
    MemoryState previous;
    MemoryReading reading;
    MemoryState expected;
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

class Shortage : public testing::TestWithParam<Case> {};

TEST_P(Shortage, FollowsTheThresholds) {
    EXPECT_EQ(MemoryShortage::next(GetParam().previous, GetParam().reading), GetParam().expected);
}

using enum MemoryState;

// Entering takes avg10 of 20 together with avg60 of 10, or full pressure of 10, or less than 10 %
// available. Once short, a reading of 6, 3 or 14 % still holds the state, while 4.9, 1.9 and 15 %
// together release it. The some avg60 plays no part in leaving, so 40 there does not hold it.
INSTANTIATE_TEST_SUITE_P(
    MemoryShortage, Shortage,
    testing::Values(
        Case{"nothing read is unknown", enough, {}, unknown},
        Case{"nothing read while short is unknown, not short", shortage, {}, unknown},
        Case{"a calm system", unknown, both(pressure(0.5, 0.2), available(0.6)), enough},
        Case{"sustained some pressure", enough, pressure(20, 10), shortage},
        Case{"a burst lifts avg10 alone", enough, pressure(60, 9.9), enough},
        Case{"a minute's waits that have ended", enough, pressure(19.9, 30), enough},
        Case{"full pressure: thrashing", enough, pressure(1, 1, 10), shortage},
        Case{"full pressure below its mark", enough, pressure(1, 1, 9.9), enough},
        Case{"little available", enough, available(0.099), shortage},
        Case{"just enough available", enough, available(0.10), enough},
        Case{"either figure is enough to enter", enough, both(pressure(0, 0), available(0.05)),
             shortage},
        Case{"short stays short between the marks (available)", shortage, available(0.12),
             shortage},
        Case{"short stays short between the marks (pressure)", shortage, pressure(6, 1), shortage},
        Case{"short stays short on full pressure", shortage, pressure(1, 0, 3), shortage},
        Case{"enough stays enough between the marks", enough,
             both(pressure(6, 8, 3), available(0.12)), enough},
        Case{"short leaves when every figure is clearly below", shortage,
             both(pressure(4.9, 9, 1.9), available(0.15)), enough},
        Case{"the minute's average does not hold short", shortage, pressure(1, 40), enough},
        Case{"one figure still between the marks holds short", shortage,
             both(pressure(0, 0), available(0.14)), shortage},
        Case{"a known figure counts without the other", shortage, available(0.5), enough},
        Case{"no full line: some alone decides", shortage, pressure(1, 1, std::nullopt), enough}),
    [](const testing::TestParamInfo<Case>& info) {
        std::string name;
        for (const char c : std::string(info.param.name)) {
            // GoogleTest allows no spaces or punctuation in these names. The cast matters because
            // isalnum is undefined for negative char values.
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        }
        return name;
    });

TEST(MemoryShortage, OneQuitBetweenTheMarksDoesNotFlap) {
    // 9 % available: short; a quit gives back 4 %; still short until 15 %, and then a small
    // new allocation does not bring it back.
    MemoryState state = enough;
    const std::vector<std::pair<double, MemoryState>> steps = {
        {0.09, shortage}, {0.13, shortage}, {0.11, shortage}, {0.16, enough},
        {0.12, enough},   {0.101, enough},  {0.08, shortage}};
    for (const auto& [share, expected] : steps) {
        // The state carries over, so 0.13 is still short after 0.09, while the lower 0.12 counts
        // as enough after 0.16.
        state = MemoryShortage::next(state, available(share));
        EXPECT_EQ(state, expected) << share;
    }
}

TEST(MemoryShortage, LoweredThresholdsMakeACalmReadingShort) {
    MemoryThresholds lowered;
    lowered.someAvg10Enter = 0;
    lowered.someAvg60Enter = 0;
    // The marks are inclusive: a pressure of 0 reaches a mark of 0.
    EXPECT_EQ(MemoryShortage::next(enough, pressure(0, 0), lowered), shortage);
    // Lowered marks cannot turn an empty reading into a shortage.
    EXPECT_EQ(MemoryShortage::next(enough, {}, lowered), unknown);
}

TEST(MemoryShortage, RawValuesNameTheStates) {
    EXPECT_EQ(MemoryShortage::rawValue(unknown), "unknown");
    EXPECT_EQ(MemoryShortage::rawValue(enough), "enough");
    // The text is "short", not the enumerator's name, so it cannot be derived from the code's
    // spelling.
    EXPECT_EQ(MemoryShortage::rawValue(shortage), "short");
}

} // namespace
} // namespace lullwick
