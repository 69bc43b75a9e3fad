// SPDX-License-Identifier: GPL-3.0-or-later
#include "StoredValue.h"

#include <QByteArray>
#include <QTimeZone>
#include <cmath>

namespace lullwick {

namespace {

/// 2001-01-01 00:00:00 UTC in milliseconds since 1970; whole, so no precision is lost on it.
constexpr qint64 referenceMilliseconds = 978'307'200'000;

} // namespace

// The switch picks by the type the QVariant holds, not by what it could convert to, so the string
// "1" stays a string and does not become a number or a Boolean.
StoredRawValue toStoredRawValue(const QVariant& value) {
    if (!value.isValid()) {
        return RawValue::Nothing{};
    }
    switch (value.metaType().id()) {
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        // The length is passed along, so data with zero bytes inside is kept whole.
        return RawValue::Data{std::string(bytes.constData(), static_cast<size_t>(bytes.size()))};
    }
    case QMetaType::QString:
        return value.toString().toStdString();
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Float:
    case QMetaType::Double:
        // Whole numbers beyond 2^53 may lose their last digits here: 9007199254740993 becomes
        // 9007199254740992.
        return value.toDouble();
    case QMetaType::QDateTime:
        if (const auto at = instantFromDateTime(value.toDateTime())) {
            return RawValue::Date{*at};
        }
        return RawValue::Other{};
    default:
        return RawValue::Other{};
    }
}

QVariant toVariant(const RawValue::Date& date) {
    return dateTimeFromInstant(date.at);
}

QVariant toVariant(const RawValue::Data& data) {
    return QByteArray(data.bytes.data(), static_cast<qsizetype>(data.bytes.size()));
}

std::optional<Instant> instantFromDateTime(const QDateTime& dateTime) {
    if (!dateTime.isValid()) {
        return std::nullopt;
    }
    // Subtracted as whole numbers before the division: 978307201500 ms since 1970 leaves 1500,
    // which is 1.5 seconds.
    const qint64 sinceReference = dateTime.toMSecsSinceEpoch() - referenceMilliseconds;
    return Instant{static_cast<double>(sinceReference) / 1000.0};
}

QDateTime dateTimeFromInstant(Instant instant) {
    const double milliseconds = std::round(instant.secondsSinceReference * 1000.0);
    // QDateTime spans about ±292 million years; beyond ±2^53 ms a double holds no exact count.
    constexpr double limit = 9'007'199'254'740'992.0 - static_cast<double>(referenceMilliseconds);
    if (!std::isfinite(milliseconds) || std::fabs(milliseconds) > limit) {
        return {};
    }
    const qint64 sinceEpoch = static_cast<qint64>(milliseconds) + referenceMilliseconds;
    // Qt 6.5 made UTC a zone of its own and 6.8 deprecated the time spec; before 6.5 a zone
    // named UTC is not the UTC that QSettings and the stored dates use.
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    return QDateTime::fromMSecsSinceEpoch(sinceEpoch, QTimeZone(QTimeZone::UTC));
#else
    return QDateTime::fromMSecsSinceEpoch(sinceEpoch, Qt::UTC);
#endif
}

} // namespace lullwick
