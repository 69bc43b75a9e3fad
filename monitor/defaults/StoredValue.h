// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Instant.h"
#include "core/RawValue.h"

#include <QDateTime>
#include <QVariant>

namespace lullwick {

/// A value read from the settings store in the core's terms: an invalid QVariant is Nothing,
/// QByteArray is Data, QString a string, a number a double, bool a Boolean, a valid QDateTime a
/// Date; anything else (a list, a map, an invalid date, a value the store could not read back)
/// is Other.
StoredRawValue toStoredRawValue(const QVariant& value);

/// The value to write for a date or for data.
QVariant toVariant(const RawValue::Date& date);
QVariant toVariant(const RawValue::Data& data);

/// The instant of a QDateTime, keeping its milliseconds; none for an invalid date.
std::optional<Instant> instantFromDateTime(const QDateTime& dateTime);
/// The UTC QDateTime of an instant, rounded to the millisecond QDateTime keeps; invalid for an
/// instant that is not finite or lies outside QDateTime's range.
QDateTime dateTimeFromInstant(Instant instant);

} // namespace lullwick
