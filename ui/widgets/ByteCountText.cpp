// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/ByteCountText.h"

#include "ui/widgets/CountedText.h"

#include <QCoreApplication>
#include <array>
#include <cmath>
#include <limits>

namespace lullwick {

namespace {

struct Unit {
    const char* name;
    int fractionDigits;
};

// KB without a fraction, MB with one digit, GB and TB with two: a figure in a menu stays short
// while a large one still moves when a few megabytes are added.
constexpr std::array<Unit, 4> units{{{"KB", 0}, {"MB", 1}, {"GB", 2}, {"TB", 2}}};

QString unitName(const char* name) {
    return QCoreApplication::translate("ByteCountText", name);
}

} // namespace

QString byteCountText(std::uint64_t bytes, const QLocale& locale) {
    constexpr auto largest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (bytes > largest) {
        bytes = largest;
    }
    if (bytes == 0) {
        return QCoreApplication::translate("ByteCountText", "Zero KB");
    }
    if (bytes < 1024) {
        // The count is laid out by the locale, so the numerus form only picks the word.
        return countedText("ByteCountText", QT_TRANSLATE_N_NOOP("ByteCountText", "%n bytes"),
                           "%n byte", static_cast<std::int64_t>(bytes))
            .replace(QString::number(bytes), locale.toString(static_cast<qulonglong>(bytes)));
    }
    auto value = static_cast<double>(bytes) / 1024.0;
    std::size_t unit = 0;
    while (unit + 1 < units.size() && value >= 1024.0) {
        value /= 1024.0;
        ++unit;
    }
    double scale = std::pow(10.0, units[unit].fractionDigits);
    double rounded = std::round(value * scale) / scale;
    // 1023.97 KB would otherwise read "1,024 KB".
    if (rounded >= 1024.0 && unit + 1 < units.size()) {
        ++unit;
        scale = std::pow(10.0, units[unit].fractionDigits);
        rounded = std::round(value / 1024.0 * scale) / scale;
    }
    const QString number = locale.toString(rounded, 'f', QLocale::FloatingPointShortest);
    return QStringLiteral("%1 %2").arg(number, unitName(units[unit].name));
}

} // namespace lullwick
