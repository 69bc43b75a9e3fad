// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/CountedText.h"

#include <QCoreApplication>
#include <limits>

namespace lullwick {

// Detects a missing translation by comparing Qt's result with the source text filled in the same
// way, and falls back to the English forms when the two match.
QString countedText(const char* context, const char* source, const char* singular,
                    std::int64_t count) {
    // Qt's plural argument is an int, so larger counts are capped; the English fallback still
    // prints the full count.
    const int n = count > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                          : static_cast<int>(count);
    const QString translated = QCoreApplication::translate(context, source, nullptr, n);
    QString untranslated = QString::fromUtf8(source);
    untranslated.replace(QStringLiteral("%n"), QString::number(n));
    if (translated != untranslated) {
        return translated;
    }
    if (count == 1) {
        return QString::fromUtf8(singular).replace(QStringLiteral("%n"), QStringLiteral("1"));
    }
    return QString::fromUtf8(source).replace(QStringLiteral("%n"), QString::number(count));
}

} // namespace lullwick
