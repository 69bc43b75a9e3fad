// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/MemoryTexts.h"

#include <charconv>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace lullwick {
namespace {

// As Linux 5.x to 7.x write it.
constexpr const char* currentPressure = "some avg10=12.50 avg60=4.03 avg300=0.99 total=123456789\n"
                                        "full avg10=3.25 avg60=1.00 avg300=0.20 total=2345678\n";

// A form with only the "some" line.
constexpr const char* pressureWithoutFull = "some avg10=0.31 avg60=0.07 avg300=0.01 total=5612\n";

// An excerpt in the kernel's column layout, MemTotal first and MemAvailable third.
constexpr const char* currentMeminfo = "MemTotal:       24678064 kB\n"
                                       "MemFree:         1234567 kB\n"
                                       "MemAvailable:   21143392 kB\n"
                                       "Buffers:          456789 kB\n"
                                       "Cached:          9876543 kB\n"
                                       "SwapTotal:       8388604 kB\n"
                                       "HugePages_Total:       0\n"
                                       "Hugepagesize:       2048 kB\n";

// Before Linux 3.14 there was no MemAvailable.
constexpr const char* meminfoBefore314 = "MemTotal:        2048000 kB\n"
                                         "MemFree:          512000 kB\n"
                                         "Buffers:           10240 kB\n"
                                         "Cached:           204800 kB\n";

// PressureAverages is compared as avg10 then avg60, so 12.50 and 4.03 must come from the first
// line and 3.25 and 1.00 from the second. The expected value has no place for avg300 or total.
TEST(MemoryTexts, ReadsBothLinesOfTheCurrentPressureFile) {
    const auto pressure = MemoryTexts::pressure(currentPressure);
    ASSERT_TRUE(pressure);
    EXPECT_EQ(pressure->some, (PressureAverages{12.5, 4.03}));
    // full is optional, so the test has to stop here before it is dereferenced.
    ASSERT_TRUE(pressure->full);
    EXPECT_EQ(*pressure->full, (PressureAverages{3.25, 1.0}));
}

TEST(MemoryTexts, APressureFileWithoutFullStillGivesSome) {
    const auto pressure = MemoryTexts::pressure(pressureWithoutFull);
    ASSERT_TRUE(pressure);
    EXPECT_EQ(pressure->some, (PressureAverages{0.31, 0.07}));
    EXPECT_FALSE(pressure->full);
}

// avg10=x spoils the second line, yet some still reads as 1 and 2. A bad full line costs just
// full, while a bad some line costs the whole result, as the cases below show.
TEST(MemoryTexts, AnUnreadableFullLineLeavesFullUnknownOnly) {
    const auto pressure = MemoryTexts::pressure(
        "some avg10=1.00 avg60=2.00 avg300=3.00 total=1\nfull avg10=x avg60=1 total=1\n");
    ASSERT_TRUE(pressure);
    EXPECT_EQ(pressure->some, (PressureAverages{1, 2}));
    EXPECT_FALSE(pressure->full);
}

// Lines are told apart by their leading word, not their position. The text ends right after
// total=10, so a reader that waits for a newline would lose the some line here.
TEST(MemoryTexts, FullFirstAndNoFinalNewlineAreRead) {
    const auto pressure = MemoryTexts::pressure(
        "full avg10=0.50 avg60=0.25 avg300=0.00 total=9\nsome avg10=1.50 avg60=0.75 avg300=0.00 "
        "total=10");
    ASSERT_TRUE(pressure);
    EXPECT_EQ(pressure->some, (PressureAverages{1.5, 0.75}));
    EXPECT_EQ(pressure->full, (PressureAverages{0.5, 0.25}));
}

// The parameter is a std::string, not a const char*, so that the case with a NUL inside keeps its
// full length.
class UnreadablePressure : public testing::TestWithParam<std::string> {};

TEST_P(UnreadablePressure, IsNone) {
    EXPECT_FALSE(MemoryTexts::pressure(GetParam()));
}

// A lone full line is not enough, and some needs both avg10 and avg60. Values must be plain
// numbers with nothing after them, not negative, not nan and not as high as 101. The explicit
// length 22 counts the NUL after avg10=1, which would otherwise end the string there.
INSTANTIATE_TEST_SUITE_P(
    MemoryTexts, UnreadablePressure,
    testing::Values("", "\n", "full avg10=1.00 avg60=1.00 avg300=1.00 total=1\n",
                    "some avg10=1.00 avg300=1.00 total=1\n", "some avg60=1.00 total=1\n",
                    "some avg10=abc avg60=1.00 avg300=1.00 total=1\n",
                    "some avg10=1.00x avg60=1.00 avg300=1.00 total=1\n",
                    "some avg10=-1.00 avg60=1.00 avg300=1.00 total=1\n",
                    "some avg10=101.00 avg60=1.00 avg300=1.00 total=1\n",
                    "some avg10=nan avg60=1.00 avg300=1.00 total=1\n", "some avg10 avg60=1.00\n",
                    std::string("some avg10=1\0 avg60=2\n", 22),
                    "<html>not a pressure file</html>"));

// Every average the kernel can write, and a few other decimal forms, reads as the nearest double,
// as the standard library's reading gives it.
TEST(MemoryTexts, AveragesReadAsTheNearestDouble) {
    std::vector<std::string> texts;
    // Runs from 0.00 to 100.00 inclusive, so 1234 becomes "12.34" and the top value 100.00 must
    // still be accepted.
    for (int hundredths = 0; hundredths <= 10000; ++hundredths) {
        char text[16];
        std::snprintf(text, sizeof text, "%d.%02d", hundredths / 100, hundredths % 100);
        texts.emplace_back(text);
    }
    for (const char* other :
         {"7", "0.1", "99.999999999999", "3.14159265358979", "1e1", "1.", "0012.5", "1.5e-3"}) {
        texts.emplace_back(other);
    }
    for (const std::string& text : texts) {
        double expected = 0;
        std::from_chars(text.data(), text.data() + text.size(), expected);
        // The same text goes into both averages, and avg300 is left out, so a line without it has
        // to be readable.
        const auto pressure =
            MemoryTexts::pressure("some avg10=" + text + " avg60=" + text + " total=1\n");
        ASSERT_TRUE(pressure) << text;
        // Compared exactly and not within a tolerance, so a result one rounding step off fails.
        EXPECT_EQ(pressure->some.avg10, expected) << text;
        EXPECT_EQ(pressure->some.avg60, expected) << text;
    }
}

TEST(MemoryTexts, ReadsAvailableAndTotalFromMeminfo) {
    // The expected pair is available first and total second, the reverse of their order in the
    // text, and both stay in kB.
    EXPECT_EQ(MemoryTexts::availability(currentMeminfo), (MemoryAvailability{21143392, 24678064}));
}

class UnreadableMeminfo : public testing::TestWithParam<std::string> {};

TEST_P(UnreadableMeminfo, IsNone) {
    EXPECT_FALSE(MemoryTexts::availability(GetParam()));
}

// Both members are required, in kB, with nothing after the unit. A total of 0 gives no result, nor
// does a negative amount or one of 23 digits, which no 64-bit integer holds. In the last case the
// missing total must not be taken from the next line.
INSTANTIATE_TEST_SUITE_P(
    MemoryTexts, UnreadableMeminfo,
    testing::Values(meminfoBefore314, "", "MemAvailable: 100 kB\n",
                    "MemTotal: 0 kB\nMemAvailable: 0 kB\n",
                    "MemTotal: 100 MB\nMemAvailable: 50 kB\n",
                    "MemTotal: 100 kB\nMemAvailable: -5 kB\n",
                    "MemTotal: 100 kB\nMemAvailable: 5 kB extra\n",
                    "MemTotal: 99999999999999999999999 kB\nMemAvailable: 1 kB\n",
                    "MemTotal:\nMemAvailable: 1 kB\n"));

} // namespace
} // namespace lullwick
