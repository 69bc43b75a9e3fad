// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/log/LogText.h"

#include <QTest>

using namespace lullwick;
using LogText::OutcomeColour;
using Action = AppRule::Action;

// QTest stores each data column under its metatype, so the types used in addColumn() and QFETCH()
// are declared here. The macro has to stand outside any namespace, because it specialises a
// template of Qt's own.
Q_DECLARE_METATYPE(AppRule::Action)
Q_DECLARE_METATYPE(lullwick::RizuOutcome)
Q_DECLARE_METATYPE(lullwick::LogText::OutcomeColour)

namespace {

// 2025-03-10 09:30:00 UTC, 10:30 in Berlin.
constexpr Instant morning{763291800};

// The nil ID does no harm, as each test looks at one entry by itself. The fixed 30 is the "30 min"
// found in the expected texts below.
RizuLogEntry entry(Action action, RizuOutcome outcome,
                   std::optional<std::uint64_t> memory = std::nullopt, Instant date = morning) {
    return RizuLogEntry(Uuid(), date, "org.example.App", "Example", action, 30, outcome, memory);
}

// Zone and locale are always passed in, never taken from the system, so the expected texts hold on
// any machine whose time zone data includes Berlin.
const QTimeZone berlin("Europe/Berlin");
const QLocale english(QLocale::English, QLocale::UnitedStates);
const QLocale german(QLocale::German, QLocale::Germany);

} // namespace

// Checks the texts of the log as plain functions of an entry, a moment and a locale, with no
// widgets involved. Where a function has a partner ending in _data, that partner fills the table
// and QTest runs the test once for each row.
class LogTextTest : public QObject {
    Q_OBJECT
private slots:
    // Coming to the front and pending appear twice because their wording depends on the action as
    // well as the outcome. The values of a row must follow the order of the columns.
    void verdictForEveryOutcome_data() {
        QTest::addColumn<Action>("action");
        QTest::addColumn<RizuOutcome>("outcome");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<OutcomeColour>("colour");

        // The symbols used by several rows. Triangle goes with orange, for an app that was in use
        // or may be waiting for an answer; octagon goes with red, for a request that had no
        // effect; check goes with green.
        const QString triangle = "exclamationmark.triangle.fill";
        const QString octagon = "xmark.octagon.fill";
        const QString check = "checkmark.circle.fill";
        QTest::newRow("came to front, quit")
            << Action::quit << RizuOutcome::failed(RizuFailure::cameToFront)
            << "Not quit: you switched back to it." << triangle << OutcomeColour::orange;
        QTest::newRow("came to front, hide")
            << Action::hide << RizuOutcome::failed(RizuFailure::cameToFront)
            << "Not hidden: you switched back to it." << triangle << OutcomeColour::orange;
        QTest::newRow("did not hide")
            << Action::hide << RizuOutcome::failed(RizuFailure::didNotHide)
            << "Not hidden: the app stayed visible. Some apps refuse to hide; Lullwick keeps "
               "trying."
            << octagon << OutcomeColour::red;
        QTest::newRow("refused") << Action::quit << RizuOutcome::failed(RizuFailure::refused)
                                 << "Not quit: the system refused the quit request." << octagon
                                 << OutcomeColour::red;
        // The 30 min at the end is the idle time of the entry and changes with it, while the 20
        // seconds are part of the sentence. See aQuitForShortMemorySaysSo() for the other ending.
        QTest::newRow("still running")
            << Action::quit << RizuOutcome::failed(RizuFailure::stillRunning)
            << "Still open 20 seconds later. It is probably asking to save changes, or it "
               "ignored the request. While it asks, Lullwick waits for your answer; otherwise "
               "it asks again after 30 min."
            << triangle << OutcomeColour::orange;
        QTest::newRow("pending hide")
            << Action::hide << RizuOutcome::pending() << "Checking whether it is hidden…"
            << "clock" << OutcomeColour::secondary;
        QTest::newRow("pending quit")
            << Action::quit << RizuOutcome::pending() << "Checking whether it quit…"
            << "clock" << OutcomeColour::secondary;
        QTest::newRow("hidden") << Action::hide << RizuOutcome::hidden() << "Hidden." << check
                                << OutcomeColour::green;
        QTest::newRow("quit") << Action::quit << RizuOutcome::quit() << "Quit." << check
                              << OutcomeColour::green;
        QTest::newRow("quit after waiting")
            << Action::quit << RizuOutcome::quitAfterWaiting()
            << "Quit after a while. It probably asked to save changes first." << check
            << OutcomeColour::green;
        QTest::newRow("closed meanwhile") << Action::hide << RizuOutcome::closedMeanwhile()
                                          << "Already closed, so there was nothing to do."
                                          << "info.circle" << OutcomeColour::secondary;
        QTest::newRow("unchecked") << Action::quit << RizuOutcome::unchecked()
                                   << "Not checked: Lullwick itself quit before it could look."
                                   << "questionmark.circle" << OutcomeColour::secondary;
        QTest::newRow("previewed") << Action::hide << RizuOutcome::previewed()
                                   << "Preview: would have been hidden. Nothing was changed."
                                   << "eye" << OutcomeColour::secondary;
    }
    void verdictForEveryOutcome() {
        QFETCH(Action, action);
        QFETCH(RizuOutcome, outcome);
        QFETCH(QString, text);
        QFETCH(QString, symbol);
        QFETCH(OutcomeColour, colour);
        const RizuLogEntry logged = entry(action, outcome);
        QCOMPARE(LogText::outcomeText(logged), text);
        // The extra parentheses are needed: without them the preprocessor would take the comma
        // inside the braces as the start of another macro argument.
        QCOMPARE(LogText::outcomeSymbol(logged), (LogText::OutcomeSymbol{symbol, colour}));
    }

    // For a preview the outcome decides, not the action: even an entry with the action never reads
    // as a hide. An entry that was carried out shows its own action.
    void actionTextReadsPreviewAsHide() {
        QCOMPARE(LogText::actionText(entry(Action::quit, RizuOutcome::quit())),
                 "· Quit after 30 min unused");
        QCOMPARE(LogText::actionText(entry(Action::hide, RizuOutcome::previewed())),
                 "· Hide after 30 min unused");
        QCOMPARE(LogText::actionText(entry(Action::never, RizuOutcome::previewed())),
                 "· Hide after 30 min unused");
    }

    void aQuitForShortMemorySaysSo() {
        RizuLogEntry sooner = entry(Action::quit, RizuOutcome::quit());
        // Replaces the 30 from entry(), so the text has to show the minutes the app was really
        // unused.
        sooner.idleMinutes = 7;
        sooner.memoryWasShort = true;
        QCOMPARE(LogText::actionText(sooner), "· Quit after 7 min unused · Memory was short");
        // Asked before its minutes, it is not promised another ask after them.
        sooner.outcome = RizuOutcome::failed(RizuFailure::stillRunning);
        // Only the last sentence differs from the "still running" row above: with memoryWasShort
        // set, the promise to ask again after the idle minutes is replaced.
        QCOMPARE(
            LogText::outcomeText(sooner),
            "Still open 20 seconds later. It is probably asking to save changes, or it "
            "ignored the request. While memory is short, Lullwick does not ask it again sooner.");
    }

    // A line appears only if the app did quit and its memory is known. The rows take away one
    // condition at a time: no memory, still running, and hidden, where the app keeps its memory.
    void freedLineOnlyForCountedQuits_data() {
        QTest::addColumn<Action>("action");
        QTest::addColumn<RizuOutcome>("outcome");
        QTest::addColumn<bool>("withMemory");
        QTest::addColumn<QString>("line");
        QTest::newRow("quit with memory")
            << Action::quit << RizuOutcome::quit() << true << "Freed 1.5 GB";
        QTest::newRow("quit after waiting with memory")
            << Action::quit << RizuOutcome::quitAfterWaiting() << true << "Freed 1.5 GB";
        // A null QString compares equal to an empty one, so these rows accept either.
        QTest::newRow("quit without memory")
            << Action::quit << RizuOutcome::quit() << false << QString();
        QTest::newRow("still running with memory")
            << Action::quit << RizuOutcome::failed(RizuFailure::stillRunning) << true << QString();
        QTest::newRow("hide") << Action::hide << RizuOutcome::hidden() << true << QString();
    }
    void freedLineOnlyForCountedQuits() {
        QFETCH(Action, action);
        QFETCH(RizuOutcome, outcome);
        QFETCH(bool, withMemory);
        QFETCH(QString, line);
        // 1,610,612,736 bytes are 1.5 * 1024 * 1024 * 1024. The expected "1.5 GB" therefore fixes
        // units of 1024; with units of 1000 the text would read 1.6.
        const std::optional<std::uint64_t> memory =
            withMemory ? std::optional<std::uint64_t>(1'610'612'736) : std::nullopt;
        QCOMPARE(LogText::freedLine(entry(action, outcome, memory), english), line);
    }

    // nowOffset is the number of seconds from the entry to the moment of reading. 3600 means
    // reading it at 11:30 on the same day, which shows the time alone; 86400 is 10:30 a day later,
    // which puts the date in front.
    void timeTextTodayAndOtherDays_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<double>("nowOffset");
        QTest::addColumn<QString>("text");
        // The entry is at 10:30 Berlin time.
        QTest::newRow("English, same day") << english << 3600.0 << "10:30\u202fAM";
        QTest::newRow("German, same day") << german << 3600.0 << "10:30";
        QTest::newRow("English, next day") << english << 86400.0 << "Mar 10, 10:30\u202fAM";
        QTest::newRow("German, next day") << german << 86400.0 << "10. März, 10:30";
        // 23:59:59 Berlin is still the same day; a minute after midnight is the next.
        QTest::newRow("last second of the day") << german << 48599.0 << "10:30";
        // Midnight in Berlin is 13 h 30 min after the entry, or 48600 seconds; 48660 is 00:01. In
        // UTC it is still 23:01 on the day of the entry, so this row fails if the days are
        // compared in any zone but the one passed in.
        QTest::newRow("just after midnight") << german << 48660.0 << "10. März, 10:30";
    }
    void timeTextTodayAndOtherDays() {
        QFETCH(QLocale, locale);
        QFETCH(double, nowOffset);
        QFETCH(QString, text);
        QCOMPARE(LogText::timeText(morning, morning + nowOffset, berlin, locale), text);
    }

    // The locale decides the order of the date, the joining word and the 12 or 24 hour clock.
    // Seconds are included here, unlike in timeText().
    void tooltipHasTheFullDateAndTime() {
        QCOMPARE(LogText::fullDateText(morning, berlin, english),
                 "Monday, March 10, 2025 at 10:30:00\u202fAM");
        QCOMPARE(LogText::fullDateText(morning, berlin, german),
                 "Montag, 10. März 2025 um 10:30:00");
    }

    void headline() {
        // The number of apps picks the wording, not the number of bytes: with no app counted there
        // is no amount at all, while one app with 0 bytes gives "Zero KB".
        QCOMPARE(LogText::freedHeadline(FreedMemory(), english), "No memory freed yet");
        // A total that was reset but then counted a quit without memory still counts an app.
        QCOMPARE(LogText::freedHeadline(FreedMemory(0, 1, morning), english),
                 "Zero KB memory freed");
        QCOMPARE(LogText::freedHeadline(FreedMemory(1'610'612'736, 2, morning), english),
                 "1.5 GB memory freed");
    }

    void detail_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<qint64>("apps");
        QTest::addColumn<bool>("withSince");
        QTest::addColumn<QString>("detail");
        // Being a QString, it also turns the + with a string literal below into a concatenation.
        // It belongs to every text that reports a count, and so not to the first row.
        const QString estimate = ". An estimate: what each app used just before it quit.";
        // detail() passes 1000 bytes for this row as well, so it is the count of 0 that selects
        // this text. The LL suffix makes the literal a qint64, the type of the column; a plain 0
        // would be an int, which QTest does not accept there.
        QTest::newRow("nothing counted")
            << english << 0LL << false
            << "Apps Lullwick quits give their memory back. Hiding keeps an app in memory.";
        QTest::newRow("one app, no start")
            << english << 1LL << false << "By quitting 1 app" + estimate;
        QTest::newRow("two apps since, English")
            << english << 2LL << true << "By quitting 2 apps since Mar 10, 2025" + estimate;
        // Only the date follows the locale. The sentence stays English because no translation is
        // installed in this test.
        QTest::newRow("two apps since, German")
            << german << 2LL << true << "By quitting 2 apps since 10. März 2025" + estimate;
    }
    void detail() {
        QFETCH(QLocale, locale);
        QFETCH(qint64, apps);
        QFETCH(bool, withSince);
        QFETCH(QString, detail);
        // The start is optional: without it the "since" part is dropped, as the row with one app
        // shows. That row also covers the singular "1 app".
        const FreedMemory freed(1000, apps,
                                withSince ? std::optional<Instant>(morning) : std::nullopt);
        QCOMPARE(LogText::freedDetail(freed, berlin, locale), detail);
    }
};

// Runs on a QCoreApplication, so the test needs no display; it must stay free of widgets.
QTEST_GUILESS_MAIN(LogTextTest)
#include "test_LogText.moc"
