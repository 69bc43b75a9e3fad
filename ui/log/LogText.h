// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLocale>
#include <QString>
#include <QTimeZone>
// moc cannot parse the C++20 library headers the core pulls in, and needs none of them.
#ifndef Q_MOC_RUN
#include "core/FreedMemory.h"
#include "core/Instant.h"
#include "core/RizuLogEntry.h"
#endif

namespace lullwick {

/// The texts of the Log tab. The verdicts, the action and the freed detail are plain text; the
/// headline and the freed line are looked up.
namespace LogText {

/// The colour a verdict's symbol is drawn in.
enum class OutcomeColour { orange, red, green, secondary };

/// A verdict's symbol, by its symbol name, and its colour.
struct OutcomeSymbol {
    QString name;
    OutcomeColour colour;
    friend bool operator==(const OutcomeSymbol&, const OutcomeSymbol&) = default;
};

/// "· Quit after 30 min unused"; a preview reads as a hide.
QString actionText(const RizuLogEntry& entry);

/// The plain-language verdict on the entry's outcome.
QString outcomeText(const RizuLogEntry& entry);
OutcomeSymbol outcomeSymbol(const RizuLogEntry& entry);

/// When the entry was made: the short time alone when `date` falls on the same day as `now` in
/// `zone`, else day, abbreviated month, hour and minute laid out by `locale`.
QString timeText(Instant date, Instant now, const QTimeZone& zone, const QLocale& locale);

/// The complete date and the standard time of `date`, for the time's tooltip.
QString fullDateText(Instant date, const QTimeZone& zone, const QLocale& locale);

/// The date alone in the abbreviated style ("Mar 10, 2025").
QString abbreviatedDateText(Instant date, const QTimeZone& zone, const QLocale& locale);

/// "Freed {bytes}" for an entry that counts towards the total; empty for any other.
QString freedLine(const RizuLogEntry& entry, const QLocale& locale);

/// "{bytes} memory freed" once a quit was counted, else "No memory freed yet".
QString freedHeadline(const FreedMemory& freed, const QLocale& locale);

/// How the total came about, or what it will count.
QString freedDetail(const FreedMemory& freed, const QTimeZone& zone, const QLocale& locale);

} // namespace LogText

} // namespace lullwick
