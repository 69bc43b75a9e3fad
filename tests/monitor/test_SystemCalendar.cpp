// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/Pause.h"
#include "monitor/time/SystemCalendar.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace lullwick {
namespace {

using Length = Pause::Length;

// A fixed zone, so the results do not depend on the machine's own. In 2026 its clocks go forward
// on 29 March and back on 25 October, the dates used below.
const QTimeZone berlin("Europe/Berlin");

// Turns a wall-clock time in a zone into an Instant by way of whole Unix seconds; tests that need
// a fraction add it afterwards. A local time that comes twice in one night is ambiguous here, so
// such a case has to be given in UTC.
Instant local(int year, int month, int day, int hour, int minute, int second,
              const QTimeZone& zone = berlin) {
    QDateTime dateTime(QDate(year, month, day), QTime(hour, minute, second), zone);
    return Instant::fromUnixSeconds(static_cast<double>(dateTime.toSecsSinceEpoch()));
}

class SystemCalendarTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so missing zone data shows as one
    // clear failure and not as many wrong times.
    void SetUp() override { ASSERT_TRUE(berlin.isValid()) << "no time zone data for Berlin"; }
    SystemCalendar calendar{berlin};
};

TEST_F(SystemCalendarTest, PauseUntilTomorrowEndsWhenTheNextLocalDayBegins) {
    struct Case {
        const char* what;
        Instant from;
        Duration lasts;
    };
    // The expected lengths are seconds that really pass. The day that loses an hour lasts 23 hours
    // and the one that gains an hour lasts 25. From the second 02:30, 21 and a half hours are left
    // until midnight.
    const Case cases[] = {
        {"midnight before the clocks go forward", local(2026, 3, 29, 0, 0, 0), 23 * 3600},
        {"midnight before the clocks go back", local(2026, 10, 25, 0, 0, 0), 25 * 3600},
        {"one second before midnight", local(2026, 6, 10, 23, 59, 59), 1},
        {"ordinary midnight", local(2026, 6, 10, 0, 0, 0), 24 * 3600},
        {"noon", local(2026, 6, 10, 12, 0, 0), 12 * 3600},
        // 01:30 UTC is the second 02:30 of that night.
        {"in the hour that repeats", local(2026, 10, 25, 1, 30, 0, QTimeZone::utc()),
         21 * 3600 + 30 * 60},
        {"last second of the year", local(2026, 12, 31, 23, 59, 59), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Length(Length::untilTomorrow).end(c.from, calendar) - c.from, c.lasts);
    }
}

TEST_F(SystemCalendarTest, EndOfPauseFromMidnightIsTheNextMidnight) {
    // A pause that starts exactly at midnight must run to the next one and not end at once.
    EXPECT_EQ(Length(Length::untilTomorrow).end(local(2026, 3, 29, 0, 0, 0), calendar),
              local(2026, 3, 30, 0, 0, 0));
    EXPECT_EQ(Length(Length::untilTomorrow).end(local(2026, 10, 25, 0, 0, 0), calendar),
              local(2026, 10, 26, 0, 0, 0));
}

TEST_F(SystemCalendarTest, AddingOneDayKeepsTheLocalTimeAndTheFraction) {
    Instant from = local(2026, 3, 28, 12, 0, 0) + 0.25;
    auto next = calendar.addingOneDay(from);
    ASSERT_TRUE(next);
    // The clocks go forward in the night between, so noon to noon is 23 hours. Adding 86400
    // seconds would land at 13:00.
    EXPECT_EQ(*next - from, 23 * 3600);
    EXPECT_EQ(*next, local(2026, 3, 29, 12, 0, 0) + 0.25);
}

TEST_F(SystemCalendarTest, StartOfDayIsLocalMidnight) {
    EXPECT_EQ(calendar.startOfDay(local(2026, 3, 29, 14, 0, 0)), local(2026, 3, 29, 0, 0, 0));
    EXPECT_EQ(calendar.startOfDay(local(2026, 3, 29, 0, 0, 0)), local(2026, 3, 29, 0, 0, 0));
    // Half a second before midnight still belongs to the 28th, so the fraction must not be rounded
    // up into the next day.
    EXPECT_EQ(calendar.startOfDay(local(2026, 3, 29, 0, 0, 0) - 0.5), local(2026, 3, 28, 0, 0, 0));
}

TEST(SystemCalendar, DayThatStartsLateBeginsAtItsFirstInstant) {
    // Santiago moved its clocks forward at midnight: 2022-09-11 began at 01:00.
    const QTimeZone santiago("America/Santiago");
    ASSERT_TRUE(santiago.isValid());
    SystemCalendar calendar(santiago);
    Instant evening = local(2022, 9, 10, 20, 0, 0, santiago);
    Instant end = Length(Length::untilTomorrow).end(evening, calendar);
    EXPECT_EQ(end, local(2022, 9, 11, 1, 0, 0, santiago));
    // From 20:00 to the end of the day is four hours. The next instant already reads 01:00, so the
    // skipped hour adds nothing.
    EXPECT_EQ(end - evening, 4 * 3600);
}

TEST(SystemCalendar, APauseStartedOnTheDayBeforeASkippedDayEndsAfterItStarts) {
    // Samoa skipped 2011-12-30: 2011-12-29 23:59:59 (UTC-10) was followed by 2011-12-31 00:00
    // (UTC+14).
    const QTimeZone apia("Pacific/Apia");
    ASSERT_TRUE(apia.isValid());
    SystemCalendar calendar(apia);
    // The next calendar date, the 30th, does not exist in this zone, so from any hour of the 29th
    // the pause has to end at the start of the 31st.
    for (const int hour : {0, 10, 23}) {
        SCOPED_TRACE(hour);
        const Instant from = local(2011, 12, 29, hour, 0, 0, apia);
        const Instant end = Length(Length::untilTomorrow).end(from, calendar);
        // If the missing date were taken back to the 29th, its start of day would lie at or before
        // each of these times and the pause would be over as it began.
        EXPECT_GT(end, from);
        EXPECT_EQ(end, local(2011, 12, 31, 0, 0, 0, apia));
    }
}

TEST(SystemCalendar, UnrepresentableInstantsFallBack) {
    SystemCalendar calendar(berlin);
    // So many seconds do not fit QDateTime's 64-bit milliseconds. The calendar answers with
    // nullopt, which leaves the fallback to the pause.
    EXPECT_EQ(calendar.addingOneDay(Instant{1e300}), std::nullopt);
    // The pause still ends a day of seconds later rather than failing.
    Instant far{1e300};
    EXPECT_EQ(Length(Length::untilTomorrow).end(far, calendar), far + 86400);
}

TEST(SystemCalendar, DefaultUsesTheSystemZone) {
    EXPECT_EQ(SystemCalendar().timeZone(), QTimeZone::systemTimeZone());
}

} // namespace
} // namespace lullwick
