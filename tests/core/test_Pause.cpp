// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/Pause.h"

#include <cmath>
#include <gtest/gtest.h>
#include <unordered_set>

namespace lullwick {
namespace {

using Length = Pause::Length;

// Days of exactly 86400 seconds in a zone `offset` seconds ahead of UTC; can be told that it
// cannot add a day.
class FakeCalendar : public Calendar {
public:
    // The offset moves local midnight away from UTC midnight, and passing false for canAddDays
    // makes addingOneDay return nullopt, which stands in for a real calendar that finds no next
    // day.
    explicit FakeCalendar(Duration offset = 0, bool canAddDays = true)
        : offset_(offset), canAddDays_(canAddDays) {}

    std::optional<Instant> addingOneDay(Instant from) const override {
        if (!canAddDays_) {
            return std::nullopt;
        }
        return from + 86400;
    }
    Instant startOfDay(Instant at) const override {
        // Shifts into local time, rounds down to a whole day and shifts back. With an offset of
        // 3600, day + 82800 becomes local day + 86400, already a whole day, so the result is day +
        // 82800 again. floor rounds downwards for negative values too.
        double local = at.secondsSinceReference + offset_;
        return Instant{std::floor(local / 86400) * 86400 - offset_};
    }

private:
    Duration offset_;
    bool canAddDays_;
};

// 2026-01-15 00:00:00 in the fake calendar's zone with no offset.
const Instant day{790'128'000};

TEST(Pause, IsPausedOnlyStrictlyBeforeTheEnd) {
    EXPECT_FALSE(Pause::isPaused(std::nullopt, day));
    // An end equal to now already counts as over, so the pause stops at its end instant and not
    // after it.
    EXPECT_FALSE(Pause::isPaused(day, day));
    EXPECT_FALSE(Pause::isPaused(day - 1, day));
    EXPECT_TRUE(Pause::isPaused(day + 1, day));
    EXPECT_TRUE(Pause::isPaused(day + 0.001, day));
}

TEST(Pause, LengthsAreListedInMenuOrderWithTheirTitles) {
    const std::pair<Length, const char*> expected[] = {
        {Length::fifteenMinutes, "15 Minutes"},
        {Length::oneHour, "1 Hour"},
        {Length::threeHours, "3 Hours"},
        {Length::untilTomorrow, "Until Tomorrow"},
    };
    // Must be an ASSERT, because the loop below indexes allCases by the size of the expected
    // table.
    ASSERT_EQ(Length::allCases.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(Length::allCases[i], expected[i].first);
        EXPECT_EQ(Length::allCases[i].title(), expected[i].second);
    }
    std::unordered_set<Length> set(Length::allCases.begin(), Length::allCases.end());
    EXPECT_EQ(set.size(), 4u);
}

TEST(Pause, FixedLengthsAddSecondsWithoutTheCalendar) {
    // This calendar refuses to add a day, so a fixed length that relied on that answer would show
    // up here.
    const FakeCalendar refusing(0, false);
    struct Case {
        Length length;
        Instant from;
        Instant end;
    };
    // The last row crosses midnight: 22.5 h plus 3 h is 25.5 h, which is one day and 1.5 h. The
    // quarter second must survive the addition.
    const Case cases[] = {
        {Length::fifteenMinutes, day + 10 * 3600, day + 10 * 3600 + 15 * 60},
        {Length::oneHour, day + 0.25, day + 3600.25},
        {Length::threeHours, day + 22.5 * 3600, day + 86400 + 1.5 * 3600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length.title());
        EXPECT_EQ(c.length.end(c.from, refusing), c.end);
    }
}

TEST(Pause, UntilTomorrowEndsAtTheStartOfTheNextLocalDay) {
    const FakeCalendar utc;
    // One second before midnight, adding a day gives day + 172799, whose day starts at day +
    // 86400. The pause therefore lasts one second here.
    EXPECT_EQ(Length(Length::untilTomorrow).end(day + 86399, utc), day + 86400);
    // Starting exactly at midnight runs to the next midnight, a full day, and does not end at
    // once.
    EXPECT_EQ(Length(Length::untilTomorrow).end(day, utc), day + 86400);
    EXPECT_EQ(Length(Length::untilTomorrow).end(day + 12 * 3600 + 0.5, utc), day + 86400);

    // An hour ahead of UTC, the local day starts at 23:00 UTC.
    const FakeCalendar ahead(3600);
    EXPECT_EQ(Length(Length::untilTomorrow).end(day + 23 * 3600 - 1, ahead), day + 23 * 3600);
    EXPECT_EQ(Length(Length::untilTomorrow).end(day + 23 * 3600, ahead), day + 86400 + 23 * 3600);
}

TEST(Pause, UntilTomorrowFallsBackToADayOfSecondsWhenTheCalendarCannotAddOne) {
    const FakeCalendar refusing(0, false);
    // The fallback still rounds to a day start: 5000 + 86400 is day + 91400, and its day starts at
    // day + 86400. Returning the bare sum would fail.
    EXPECT_EQ(Length(Length::untilTomorrow).end(day + 5000, refusing), day + 86400);
}

} // namespace
} // namespace lullwick
