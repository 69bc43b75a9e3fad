// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/log/LogText.h"

#include "core/RizuCheck.h"
#include "ui/widgets/ByteCountText.h"
#include "ui/widgets/CountedText.h"

#include <QCoreApplication>
#include <QDateTime>
#include <cmath>
#include <map>
#include <memory>
#include <tuple>
#include <unicode/dtfmtsym.h>
#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace lullwick::LogText {

namespace {

using Case = RizuOutcome::Case;

// Rounds to whole milliseconds instead of cutting off, so 12.3456 s becomes 12346 ms. An invalid
// zone is read as UTC, the same fallback the ICU cache uses, so both ways of writing a date agree
// on the day and hour.
QDateTime dateTime(Instant date, const QTimeZone& zone) {
    const auto msecs = static_cast<qint64>(std::llround(date.unixSeconds() * 1000.0));
    return QDateTime::fromMSecsSinceEpoch(msecs, zone.isValid() ? zone : QTimeZone::utc());
}

// Both types hold UTF-16 in 16-bit units, so the buffer can be read as QChar without conversion.
// The length is passed because ICU does not promise a terminating zero, and QString makes its own
// copy, so the result outlives `text`.
QString fromIcu(const icu::UnicodeString& text) {
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

// The value is part of the formatter cache's key. A new layout needs a branch in
// `IcuFormats::make`, where anything unmatched gets the "yMMMd" skeleton, and a case in the
// fallback switch of `formatted`.
enum class Layout { shortTime, dayMonthTime, fullDateStandardTime, abbreviatedDate };

// Building an ICU formatter costs far more than formatting with it, and a full log asks for
// hundreds of dates at a time, so each locale, zone and layout gets one formatter.
class IcuFormats {
public:
    /// The formatted date; empty when ICU has no formatter for the locale.
    QString format(Layout layout, Instant date, const QTimeZone& zone, const QLocale& locale) {
        // The cache keeps ownership of the formatter; the pointer is only borrowed for this call.
        icu::DateFormat* formatter = find(layout, zone, locale);
        if (formatter == nullptr) {
            return {};
        }
        icu::UnicodeString text;
        // ICU takes dates as milliseconds since the epoch in a double, so no rounding is needed
        // here.
        formatter->format(date.unixSeconds() * 1000.0, text);
        return fromIcu(text);
    }

private:
    using Key = std::tuple<int, QString, QByteArray>;

    // Returns the cached formatter, making it on first use. A failed `make` is stored as a null
    // pointer too, so a locale without a formatter is tried once and then goes straight to the Qt
    // fallback. Entries are not erased, so the returned pointer stays valid as long as the cache.
    icu::DateFormat* find(Layout layout, const QTimeZone& zone, const QLocale& locale) {
        const QByteArray zoneId = zone.isValid() ? zone.id() : QByteArrayLiteral("UTC");
        // Locale and zone belong to the key, so a change of either picks or makes another
        // formatter and never alters one in use. A short time in Berlin for German gives (0,
        // "de_DE", "Europe/Berlin").
        Key key{static_cast<int>(layout), locale.name(), zoneId};
        auto found = formats_.find(key);
        if (found == formats_.end()) {
            found = formats_.emplace(key, make(layout, locale)).first;
            if (found->second) {
                // The formatter takes ownership of the zone object, so nothing here deletes it.
                // The zone is set once, when the formatter is made, which is why the key must
                // contain it.
                found->second->adoptTimeZone(icu::TimeZone::createTimeZone(
                    icu::UnicodeString::fromUTF8(zoneId.constData())));
            }
        }
        return found->second.get();
    }

    // The short time and the full date use ICU's ready-made styles. The other two layouts have no
    // such style with just the wanted fields, so their pattern is worked out from a skeleton. Null
    // means ICU could not provide a formatter.
    static std::unique_ptr<icu::DateFormat> make(Layout layout, const QLocale& locale) {
        const icu::Locale icuLocale(locale.name().toUtf8().constData());
        if (layout == Layout::shortTime) {
            std::unique_ptr<icu::DateFormat> made(
                icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, icuLocale));
            return made;
        }
        if (layout == Layout::fullDateStandardTime) {
            std::unique_ptr<icu::DateFormat> made(icu::DateFormat::createDateTimeInstance(
                icu::DateFormat::kFull, icu::DateFormat::kMedium, icuLocale));
            return made;
        }
        // One status runs through the three ICU calls below. ICU does nothing when handed a status
        // that already holds a failure, so it is checked after each call, before the result is
        // used.
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::DateTimePatternGenerator> generator(
            icu::DateTimePatternGenerator::createInstance(icuLocale, status));
        if (U_FAILURE(status) || !generator) {
            return nullptr;
        }
        // A skeleton names the fields, not their order; the locale decides order and punctuation,
        // so US English puts the month before the day and German the day before the month. "j"
        // stands for the locale's own hour style, 12-hour or 24-hour.
        const char* skeleton = layout == Layout::dayMonthTime ? "dMMMjmm" : "yMMMd";
        const icu::UnicodeString pattern =
            generator->getBestPattern(icu::UnicodeString::fromUTF8(skeleton), status);
        if (U_FAILURE(status)) {
            return nullptr;
        }
        auto made = std::make_unique<icu::SimpleDateFormat>(pattern, icuLocale, status);
        if (U_FAILURE(status)) {
            return nullptr;
        }
        return made;
    }

    std::map<Key, std::unique_ptr<icu::DateFormat>> formats_;
};

// One cache serves all callers for the life of the program. It has no lock, and formatting works
// on the shared formatter, so calls must not overlap on different threads.
IcuFormats& icuFormats() {
    static IcuFormats formats;
    return formats;
}

// Tries ICU first and takes an empty text as the sign that it has no formatter. Every public date
// function here goes through this one, so they share the cache and the fallback.
QString formatted(Layout layout, Instant date, const QTimeZone& zone, const QLocale& locale) {
    QString text = icuFormats().format(layout, date, zone, locale);
    if (text.isEmpty()) {
        // Without ICU data for the locale, Qt's own formats still give a readable date.
        const QDateTime local = dateTime(date, zone);
        switch (layout) {
        case Layout::shortTime:
            text = locale.toString(local.time(), QLocale::ShortFormat);
            break;
        case Layout::dayMonthTime:
            // Here the order is fixed as day, month, time, as in "10 Mar 14:05"; only the month's
            // name and the time's form follow the locale.
            text = locale.toString(local, QStringLiteral("d MMM ")) +
                   locale.toString(local.time(), QLocale::ShortFormat);
            break;
        case Layout::fullDateStandardTime:
            text = locale.toString(local, QLocale::LongFormat);
            break;
        case Layout::abbreviatedDate:
            text = locale.toString(local.date(), QLocale::ShortFormat);
            break;
        }
    }
    return text;
}

} // namespace

// Short memory is tested before the action, so such an entry reads as a quit without
// `entry.action` being looked at. In the last branch anything other than a quit reads as a hide.
QString actionText(const RizuLogEntry& entry) {
    const QString minutes = QString::number(entry.idleMinutes);
    if (entry.memoryWasShort) {
        return QCoreApplication::translate("LogText",
                                           "· Quit after %1 min unused · Memory was short")
            .arg(minutes);
    }
    return entry.action == AppRule::Action::quit
               ? QCoreApplication::translate("LogText", "· Quit after %1 min unused").arg(minutes)
               : QCoreApplication::translate("LogText", "· Hide after %1 min unused").arg(minutes);
}

// The switches have no default, so a compiler can warn when an outcome or failure is added without
// a text. The empty returns are reached only by a value outside the listed ones.
QString outcomeText(const RizuLogEntry& entry) {
    const RizuOutcome& outcome = entry.outcome;
    switch (outcome.outcomeCase()) {
    case Case::failed:
        // A failure stored without its reason is read as `didNotHide`. `outcomeSymbol` uses the
        // same substitute, so text and symbol stay in step.
        switch (outcome.failure().value_or(RizuFailure::didNotHide)) {
        case RizuFailure::cameToFront:
            return entry.action == AppRule::Action::quit
                       ? QCoreApplication::translate("LogText",
                                                     "Not quit: you switched back to it.")
                       : QCoreApplication::translate("LogText",
                                                     "Not hidden: you switched back to it.");
        case RizuFailure::didNotHide:
            return QCoreApplication::translate("LogText",
                                               "Not hidden: the app stayed visible. Some apps "
                                               "refuse to hide; Lullwick keeps trying.");
        case RizuFailure::refused:
            return QCoreApplication::translate("LogText",
                                               "Not quit: the system refused the quit request.");
        case RizuFailure::stillRunning:
            // Its minutes were not what made it due, and it is not asked again for memory.
            if (entry.memoryWasShort) {
                // The seconds come from `RizuCheck::delay`, so the text follows that value when it
                // changes. The cast drops any fraction: 7.5 would read as 7.
                return QCoreApplication::translate(
                           "LogText",
                           "Still open %1 seconds later. It is probably asking to save changes, "
                           "or it ignored the request. While memory is short, Lullwick does "
                           "not ask it again sooner.")
                    .arg(QString::number(
                        static_cast<long long>(RizuCheck::delay(AppRule::Action::quit))));
            }
            // Both numbers go into a single `arg` call, which fills %1 and %2 in one pass,
            // wherever a translation puts them.
            return QCoreApplication::translate(
                       "LogText",
                       "Still open %1 seconds later. It is probably asking to save "
                       "changes, or it ignored the request. While it asks, Lullwick waits for "
                       "your answer; otherwise it asks again after "
                       "%2 min.")
                .arg(QString::number(
                         static_cast<long long>(RizuCheck::delay(AppRule::Action::quit))),
                     QString::number(entry.idleMinutes));
        }
        return {};
    case Case::pending:
        return entry.action == AppRule::Action::hide
                   ? QCoreApplication::translate("LogText", "Checking whether it is hidden…")
                   : QCoreApplication::translate("LogText", "Checking whether it quit…");
    case Case::hidden:
        return QCoreApplication::translate("LogText", "Hidden.");
    case Case::quit:
        return QCoreApplication::translate("LogText", "Quit.");
    case Case::quitAfterWaiting:
        return QCoreApplication::translate(
            "LogText", "Quit after a while. It probably asked to save changes first.");
    case Case::closedMeanwhile:
        return QCoreApplication::translate("LogText",
                                           "Already closed, so there was nothing to do.");
    case Case::unchecked:
        return QCoreApplication::translate(
            "LogText", "Not checked: Lullwick itself quit before it could look.");
    case Case::previewed:
        return QCoreApplication::translate("LogText",
                                           "Preview: would have been hidden. Nothing was changed.");
    }
    return {};
}

// Must cover the same cases as `outcomeText`, since the two describe one verdict side by side.
// Failures split in two: red when the app stayed visible or the quit was refused, orange when the
// user came back to the app or it is still running.
OutcomeSymbol outcomeSymbol(const RizuLogEntry& entry) {
    const RizuOutcome& outcome = entry.outcome;
    switch (outcome.outcomeCase()) {
    case Case::failed:
        switch (outcome.failure().value_or(RizuFailure::didNotHide)) {
        case RizuFailure::didNotHide:
        case RizuFailure::refused:
            return {QStringLiteral("xmark.octagon.fill"), OutcomeColour::red};
        case RizuFailure::cameToFront:
        case RizuFailure::stillRunning:
            break;
        }
        return {QStringLiteral("exclamationmark.triangle.fill"), OutcomeColour::orange};
    case Case::pending:
        return {QStringLiteral("clock"), OutcomeColour::secondary};
    case Case::hidden:
    case Case::quit:
    case Case::quitAfterWaiting:
        return {QStringLiteral("checkmark.circle.fill"), OutcomeColour::green};
    case Case::closedMeanwhile:
        return {QStringLiteral("info.circle"), OutcomeColour::secondary};
    case Case::unchecked:
        return {QStringLiteral("questionmark.circle"), OutcomeColour::secondary};
    case Case::previewed:
        return {QStringLiteral("eye"), OutcomeColour::secondary};
    }
    return {QStringLiteral("info.circle"), OutcomeColour::secondary};
}

// Compares calendar days in `zone`, not the time that has passed. With `now` at 00:10, an entry
// from 23:50 is only 20 minutes old but gets its day and month, while one from 00:05 shows the
// time alone.
QString timeText(Instant date, Instant now, const QTimeZone& zone, const QLocale& locale) {
    const QDateTime local = dateTime(date, zone);
    // ICU lays out both forms, so today's times and older ones space alike.
    if (local.date() == dateTime(now, zone).date()) {
        return formatted(Layout::shortTime, date, zone, locale);
    }
    return formatted(Layout::dayMonthTime, date, zone, locale);
}

QString fullDateText(Instant date, const QTimeZone& zone, const QLocale& locale) {
    return formatted(Layout::fullDateStandardTime, date, zone, locale);
}

QString abbreviatedDateText(Instant date, const QTimeZone& zone, const QLocale& locale) {
    return formatted(Layout::abbreviatedDate, date, zone, locale);
}

// The test is whether a value is present, not whether it is above zero: a counted quit that freed
// 0 bytes still gets a line. The "LogView" context is part of the translation key, so changing it
// here would lose the existing translations.
QString freedLine(const RizuLogEntry& entry, const QLocale& locale) {
    const std::optional<std::uint64_t> bytes = entry.freedBytes();
    if (!bytes) {
        return {};
    }
    return QCoreApplication::translate("LogView", "Freed %1").arg(byteCountText(*bytes, locale));
}

// The number of counted apps decides, not the bytes, so a counted quit that freed 0 bytes still
// shows an amount.
QString freedHeadline(const FreedMemory& freed, const QLocale& locale) {
    if (freed.apps != 0) {
        return QCoreApplication::translate("LogView", "%1 memory freed")
            .arg(byteCountText(freed.bytes, locale));
    }
    return QCoreApplication::translate("LogView", "No memory freed yet");
}

// Picks one of three texts: what will be counted while no quit has been, the total with its
// starting date, or the total alone when no start is known.
QString freedDetail(const FreedMemory& freed, const QTimeZone& zone, const QLocale& locale) {
    if (freed.apps < 1) {
        return QCoreApplication::translate(
            "LogText",
            "Apps Lullwick quits give their memory back. Hiding keeps an app in memory.");
    }
    if (freed.since) {
        // The macro only marks the plural text for the translation tools; `countedText` does the
        // lookup and receives the singular wording separately. It is given the count for %n, and
        // the date is put into %1 afterwards.
        return countedText("LogText",
                           QT_TRANSLATE_N_NOOP("LogText",
                                               "By quitting %n apps since %1. An estimate: what "
                                               "each app used just before it quit."),
                           "By quitting 1 app since %1. An estimate: what each app used just "
                           "before it quit.",
                           freed.apps)
            .arg(abbreviatedDateText(*freed.since, zone, locale));
    }
    return countedText("LogText",
                       QT_TRANSLATE_N_NOOP("LogText", "By quitting %n apps. An estimate: what each "
                                                      "app used just before it quit."),
                       "By quitting 1 app. An estimate: what each app used just before it quit.",
                       freed.apps);
}

} // namespace lullwick::LogText
