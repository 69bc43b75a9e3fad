// SPDX-License-Identifier: GPL-3.0-or-later
#include "SystemCalendar.h"

#include <QDateTime>
#include <cmath>

namespace lullwick {

namespace {

// Qt counts whole milliseconds; the fraction below them is carried past it.
QDateTime toDateTime(Instant at, const QTimeZone& zone) {
    // Rounds down also before 1970: -0.0005 s becomes -1 ms, where a plain cast would give 0.
    auto msecs = static_cast<qint64>(std::floor(at.unixSeconds() * 1000.0));
    return QDateTime::fromMSecsSinceEpoch(msecs, zone);
}

Instant toInstant(const QDateTime& dateTime) {
    return Instant::fromUnixSeconds(static_cast<double>(dateTime.toMSecsSinceEpoch()) / 1000.0);
}

// NaN and infinities fail as well. The limit in seconds becomes 9.0e18 ms, just under the qint64
// maximum of about 9.22e18.
bool representable(Instant at) {
    // Beyond this Qt's millisecond count would overflow.
    return std::isfinite(at.secondsSinceReference) && std::fabs(at.unixSeconds()) < 9.0e15;
}

} // namespace

SystemCalendar::SystemCalendar() : zone_(QTimeZone::systemTimeZone()) {}

SystemCalendar::SystemCalendar(const QTimeZone& zone) : zone_(zone) {}

std::optional<Instant> SystemCalendar::addingOneDay(Instant from) const {
    if (!representable(from) || !zone_.isValid()) {
        return std::nullopt;
    }
    QDateTime start = toDateTime(from, zone_);
    QDateTime next = start.addDays(1);
    if (!start.isValid() || !next.isValid()) {
        return std::nullopt;
    }
    // Adds the distance between the two local times to the original instant, so its fraction below
    // a millisecond survives. Over a change to summer time of one hour the distance is 82800 s,
    // not 86400.
    return from +
           static_cast<double>(next.toMSecsSinceEpoch() - start.toMSecsSinceEpoch()) / 1000.0;
}

Instant SystemCalendar::startOfDay(Instant at) const {
    if (!representable(at) || !zone_.isValid()) {
        return at;
    }
    QDateTime dateTime = toDateTime(at, zone_);
    // Asks Qt for the day's first valid time, since midnight may not exist in the zone.
    QDateTime start = dateTime.date().startOfDay(zone_);
    if (!dateTime.isValid() || !start.isValid()) {
        return at;
    }
    return toInstant(start);
}

} // namespace lullwick
