// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/running/RunningText.h"

#include <QTest>

using namespace lullwick;
using RunningText::Rounding;
using Mode = OtherAppsRule::Mode;

// Test data columns store their values as QVariant, so these enums have to be known to Qt's type
// system. The macro must stand outside any namespace and before the first addColumn() or QFETCH
// that uses the type.
Q_DECLARE_METATYPE(OtherAppsRule::Mode)
Q_DECLARE_METATYPE(RunningText::Rounding)

class RunningTextTest : public QObject {
    Q_OBJECT
private slots:
    // Seconds become whole minutes, rounded down or up as asked and never less than 1. From 60
    // minutes on, hours are split off and a remainder of 0 minutes is left out.
    void durationAtItsBoundaries_data() {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<Rounding>("rounding");
        QTest::addColumn<QString>("text");

        QTest::newRow("0 s down raises to 1") << 0.0 << Rounding::down << "1 min";
        QTest::newRow("30 s up") << 30.0 << Rounding::up << "1 min";
        QTest::newRow("59 s down") << 59.0 << Rounding::down << "1 min";
        QTest::newRow("60 s down") << 60.0 << Rounding::down << "1 min";
        QTest::newRow("61 s down") << 61.0 << Rounding::down << "1 min";
        // 61 s is just over one minute, so rounding up gives 2 where the row above gives 1.
        QTest::newRow("61 s up") << 61.0 << Rounding::up << "2 min";
        QTest::newRow("570 s up") << 570.0 << Rounding::up << "10 min";
        QTest::newRow("3,599 s down") << 3599.0 << Rounding::down << "59 min";
        // Rounding comes before the split into hours: 3,599 s goes up to 60 minutes, which must
        // read as 1 h and not as 60 min.
        QTest::newRow("3,599 s up") << 3599.0 << Rounding::up << "1 h";
        QTest::newRow("3,600 s down") << 3600.0 << Rounding::down << "1 h";
        // Half a second past the hour still counts when rounding up, so the fraction must not be
        // cut off first: 61 minutes, or 1 h 1 min.
        QTest::newRow("3,600.5 s up") << 3600.5 << Rounding::up << "1 h 1 min";
        QTest::newRow("65 min down") << 3900.0 << Rounding::down << "1 h 5 min";
        QTest::newRow("12 h") << 43200.0 << Rounding::down << "12 h";
        // Hours are the largest unit: 90,000 / 3,600 = 25.
        QTest::newRow("a day and a bit") << 90000.0 << Rounding::down << "25 h";
    }
    void durationAtItsBoundaries() {
        QFETCH(double, seconds);
        QFETCH(Rounding, rounding);
        QFETCH(QString, text);
        QCOMPARE(RunningText::durationText(seconds, rounding), text);
    }

    // The rows hold just the clause that depends on the mode. The minutes are fixed at 10, and
    // leaving apps alone has to leave them out.
    void explanationPerMode_data() {
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<QString>("clause");
        QTest::newRow("leave alone") << Mode::leaveAlone << "they are left alone.";
        QTest::newRow("preview") << Mode::preview
                                 << "the Log shows which would be hidden after 10 min unused, "
                                    "without hiding them.";
        QTest::newRow("hide") << Mode::hide << "they are hidden after 10 min unused.";
        QTest::newRow("quit") << Mode::quit << "they are asked to quit after 10 min unused.";
    }
    void explanationPerMode() {
        QFETCH(Mode, mode);
        QFETCH(QString, clause);
        // The text around the clause is the same in all four modes, so it is written once here.
        QCOMPARE(RunningText::runningExplanation(OtherAppsRule(mode, 10)),
                 "These apps are open and have no rule of their own, so the rule for all other "
                 "apps decides what happens: " +
                     clause + " Click Hide, Quit or Never to give an app its own rule.");
    }

    // Each status has two halves: how long the app has been unused, rounded down, and what happens
    // next, with the time left rounded up. The rows also fix which condition wins when several
    // hold.
    void statusOfAnAppWithoutRule_data() {
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<qint64>("minutes");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("front");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<double>("unused");
        QTest::addColumn<QString>("status");

        // Switched off, not active and already hidden, yet the mode decides. 4,000 s is 66 full
        // minutes, hence 1 h 6 min.
        QTest::newRow("left alone wins over everything")
            << Mode::leaveAlone << 10LL << false << false << false << true << 4000.0
            << "Unused for 1 h 6 min · Left alone";
        // 900 s is past the limit of 600 s, but an app in front is not due, so the limit is stated
        // instead of a countdown.
        QTest::newRow("front under hide") << Mode::hide << 10LL << true << true << true << false
                                          << 900.0 << "In front · Hidden after 10 min unused";
        QTest::newRow("30 s unused under hide")
            << Mode::hide << 10LL << true << true << false << false << 30.0
            << "Unused less than 1 min · Hidden in 10 min";
        // 541 s remain, a little over 9 minutes, so the countdown still says 10. One second later
        // exactly 540 s remain and it says 9.
        QTest::newRow("59 s unused") << Mode::hide << 10LL << true << true << false << false << 59.0
                                     << "Unused less than 1 min · Hidden in 10 min";
        QTest::newRow("60 s unused") << Mode::hide << 10LL << true << true << false << false << 60.0
                                     << "Unused for 1 min · Hidden in 9 min";
        QTest::newRow("12 min unused, limit passed")
            << Mode::hide << 10LL << true << true << false << false << 720.0
            << "Unused for 12 min · Hidden at the next check";
        // Reaching the limit counts as passing it. Otherwise 0 s left would be raised to 1 min.
        QTest::newRow("exactly at the limit")
            << Mode::hide << 10LL << true << true << false << false << 600.0
            << "Unused for 10 min · Hidden at the next check";
        // 7,200 s less 3,900 s leaves 3,300 s, or 55 min.
        QTest::newRow("65 min under quit after 120")
            << Mode::quit << 120LL << true << true << false << false << 3900.0
            << "Unused for 1 h 5 min · Asked to quit in 55 min";
        // Being hidden settles a Hide rule but not a Quit rule, so the countdown goes on.
        QTest::newRow("hidden app still gets the quit text")
            << Mode::quit << 120LL << true << true << false << true << 3900.0
            << "Unused for 1 h 5 min · Asked to quit in 55 min";
        QTest::newRow("hidden app under hide")
            << Mode::hide << 10LL << true << true << false << true << 120.0
            << "Unused for 2 min · Already hidden";
        // 300 s less 90 s leaves 210 s, or 3.5 minutes, shown as 4. The 1.5 minutes unused are
        // shown as 1, so the two halves add up to the limit of 5.
        QTest::newRow("preview") << Mode::preview << 5LL << true << true << false << false << 90.0
                                 << "Unused for 1 min · In the preview in 4 min";
        QTest::newRow("switched off") << Mode::hide << 10LL << false << false << false << false
                                      << 90.0 << "Unused for 1 min · Lullwick is off";
        // Enabled but not active is what tells a pause from being switched off.
        QTest::newRow("paused") << Mode::hide << 10LL << true << false << false << false << 90.0
                                << "Unused for 1 min · Lullwick is paused";
        // Without the lower bound of 0, 630 s would remain and the text would say 11 min.
        QTest::newRow("negative unused counts as 0")
            << Mode::hide << 10LL << true << true << false << false << -30.0
            << "Unused less than 1 min · Hidden in 10 min";
        // 599 s is 9 full minutes, and the single second left is raised to 1 min.
        QTest::newRow("remaining 1 s rounds up to 1 min")
            << Mode::hide << 10LL << true << true << false << false << 599.0
            << "Unused for 9 min · Hidden in 1 min";
    }
    void statusOfAnAppWithoutRule() {
        QFETCH(Mode, mode);
        QFETCH(qint64, minutes);
        QFETCH(bool, enabled);
        QFETCH(bool, active);
        QFETCH(bool, front);
        QFETCH(bool, hidden);
        QFETCH(double, unused);
        QFETCH(QString, status);
        // Filled by position: the rule, then enabled, then active. The two flags are both bool, so
        // swapping them would still compile.
        const RunningText::TidyingState state{OtherAppsRule(mode, minutes), enabled, active};
        QCOMPARE(RunningText::appStatus(state, front, hidden, unused), status);
    }

    // The caption depends on the action alone; the minutes have their own field in the row.
    void ownRuleCaptions() {
        QCOMPARE(RunningText::ownRuleCaption(AppRule::Action::hide),
                 "Own rule: hidden · also on the Apps tab");
        QCOMPARE(RunningText::ownRuleCaption(AppRule::Action::quit),
                 "Own rule: asked to quit · also on the Apps tab");
        QCOMPARE(RunningText::ownRuleCaption(AppRule::Action::never),
                 "Own rule: left alone · also on the Apps tab");
    }
};

// These tests compare strings and open no window, so an application object without a GUI is enough
// and no display is needed.
QTEST_GUILESS_MAIN(RunningTextTest)
#include "test_RunningText.moc"
