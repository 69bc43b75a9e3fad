// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/defaults/IniText.h"
#include "monitor/defaults/StoredValue.h"

#include <QTimeZone>
#include <QVariantList>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace lullwick;

namespace {

TEST(StoredValue, ConvertsEachStoredType) {
    // Instant counts seconds from this moment, so it converts to 0, and 1500 ms earlier converts
    // to -1.5.
    const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
    // The expected side fixes the kind as well as the value: integers come out as double, and 2^40
    // is still exact there. Data with a zero byte passes its length, since the literal would
    // otherwise end at that byte. In the other zone, 02:00:00.250 at one hour ahead of UTC is
    // 01:00:00.250 UTC, so 3600.25.
    const struct {
        const char* what;
        QVariant value;
        StoredRawValue expected;
    } cases[] = {
        {"absent", QVariant(), RawValue::Nothing{}},
        {"data", QByteArray("{\"a\":1}"), RawValue::Data{"{\"a\":1}"}},
        {"data with a zero byte", QByteArray("a\0b", 3), RawValue::Data{std::string("a\0b", 3)}},
        {"empty data", QByteArray(), RawValue::Data{""}},
        {"string", QStringLiteral("grüße"), std::string("grüße")},
        {"int", 42, 42.0},
        {"long long", qint64(1) << 40, static_cast<double>(qint64(1) << 40)},
        {"double", 2.5, 2.5},
        {"bool", true, true},
        {"the reference date", reference, RawValue::Date{Instant{0}}},
        {"a date with milliseconds", reference.addMSecs(-1500), RawValue::Date{Instant{-1.5}}},
        {"a date in another zone",
         QDateTime(QDate(2001, 1, 1), QTime(2, 0, 0, 250), QTimeZone(3600)),
         RawValue::Date{Instant{3600.25}}},
        {"an invalid date", QDateTime(), RawValue::Other{}},
        {"a list", QVariantList{1, 2}, RawValue::Other{}},
        {"a string list", QStringList{"a"}, RawValue::Other{}},
        {"a value the store could not read", QVariant::fromValue(UnreadableValue{}),
         RawValue::Other{}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(toStoredRawValue(c.value), c.expected);
    }
}

TEST(StoredValue, DatesGoBothWaysExactly) {
    // Milliseconds from the Unix epoch, on both sides of it. Instant's zero lies 978'307'200
    // seconds later, so 0 becomes -978'307'200 seconds and has to come back as exactly 0, not as a
    // neighbouring millisecond.
    for (const qint64 ms : {qint64(0), qint64(1), qint64(-1), qint64(1'700'000'000'999),
                            qint64(-978'307'200'000), qint64(4'102'444'800'001)}) {
        SCOPED_TRACE(ms);
        const QDateTime date = QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc());
        const auto instant = instantFromDateTime(date);
        ASSERT_TRUE(instant);
        EXPECT_EQ(dateTimeFromInstant(*instant), date);
        EXPECT_EQ(dateTimeFromInstant(*instant).toMSecsSinceEpoch(), ms);
    }
    for (const double seconds : {0.0, 0.001, -0.001, 722'000'000.5, 789'123'456.789}) {
        SCOPED_TRACE(seconds);
        const QDateTime date = dateTimeFromInstant(Instant{seconds});
        EXPECT_EQ(date.timeSpec(), Qt::UTC);
        // QDateTime holds whole milliseconds, so the seconds go to the nearest one.
        // 789'123'456.789 has no exact double, and cutting instead of rounding could lose a
        // millisecond.
        EXPECT_EQ(instantFromDateTime(date), Instant{std::round(seconds * 1000) / 1000});
        // The way through a QVariant gives back the same instant because no value listed has more
        // than three decimals.
        EXPECT_EQ(toStoredRawValue(toVariant(RawValue::Date{Instant{seconds}})),
                  StoredRawValue(RawValue::Date{Instant{seconds}}));
    }
}

TEST(StoredValue, InstantsQDateTimeCannotHoldGiveAnInvalidDate) {
    // QDateTime counts milliseconds in 64 bits. None of these fits, and converting such a double
    // to an integer is undefined in C++, so they have to be turned away before that step.
    for (const double seconds : {std::numeric_limits<double>::quiet_NaN(),
                                 std::numeric_limits<double>::infinity(), -1e300, 1e300}) {
        SCOPED_TRACE(seconds);
        EXPECT_FALSE(dateTimeFromInstant(Instant{seconds}).isValid());
    }
    EXPECT_FALSE(instantFromDateTime(QDateTime()));
}

TEST(StoredValue, DataGoesBackAsTheSameBytes) {
    // A leading zero byte would end a C string, and 0xff is not valid UTF-8, so a detour through
    // text would change these four bytes.
    const RawValue::Data data{std::string("\x00\xff{}", 4)};
    const QVariant value = toVariant(data);
    // The type matters as well: a QString would be read back as a string and not as data.
    EXPECT_EQ(value.metaType().id(), QMetaType::QByteArray);
    EXPECT_EQ(toStoredRawValue(value), StoredRawValue(data));
}

} // namespace
