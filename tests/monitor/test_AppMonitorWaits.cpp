// SPDX-License-Identifier: GPL-3.0-or-later
// What the monitor waits for before it acts: a command running in an app's terminal to end, a
// new rule's full minutes, and the answer to the question its last quit request raised.
#include "EngineFixture.h"
#include "core/AppRuleStoredForm.h"
#include "core/OtherAppsRuleStoredForm.h"
#include "monitor/engine/AppMonitor.h"
#include "monitor/engine/Preferences.h"
#include "monitor/engine/RizuLogStore.h"
#include "monitor/testing/InMemoryDefaultsStore.h"
#include "monitor/testing/InMemoryTerminalJobs.h"
#include "monitor/testing/InMemoryWorkspace.h"
#include "monitor/testing/VirtualScheduler.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace lullwick {
namespace {

using Action = AppRule::Action;
using Mode = OtherAppsRule::Mode;
using App = test::EngineFixture::App;

// Tests the three reasons for which the monitor holds back although an app's minutes are up. The
// fixture adds a fake source of terminal jobs to the engine fixture, and each test sets rules and
// launches apps before start_(), then moves virtual time with at(). Ticks come every 15 seconds,
// so a change made between two of them takes effect at the next. Two parameterized suites run one
// scenario over several rule sets, for running commands and for rule changes. Results are read
// from the log, the apps' request counts and the monitor's idle clock.
class AppMonitorWaits : public test::EngineFixture {
protected:
    // Answers whether a process runs a command and counts how often it was asked about each one.
    InMemoryTerminalJobs jobs;

    // Hides the base version, so that the tests here get a monitor with the job source attached
    // before the first at().
    void start_() {
        EngineFixture::start_();
        monitor->setTerminalJobs(&jobs);
    }
};

// One rule set under which the terminal would be acted on after 5 minutes. The text in what
// becomes the test's name, so it has to be unique and made of letters and digits.
struct CommandCase {
    const char* what;
    std::vector<AppRule> rules;
    OtherAppsRule otherApps;
};

class ARunningCommand : public AppMonitorWaits,
                        public ::testing::WithParamInterface<CommandCase> {};

// The limit is 5 minutes, so without the command the app would have been due at 300. The hour up
// to 3600 shows that a running command holds it back for as long as it lasts.
TEST_P(ARunningCommand, KeepsTheAppInUseAndItsMinutesCountFromTheCommandsEnd) {
    rules(GetParam().rules, GetParam().otherApps);
    App term = launch(QStringLiteral("org.x.Term"), QStringLiteral("Term"));
    // The same ID in a second process: the monitor judges the app as a whole, so one busy process
    // protects both.
    App second = launch(QStringLiteral("org.x.Term"), QStringLiteral("Term"));
    // The command runs in the second window's process, which is enough.
    jobs.setRunsCommand(second->processIdentifier(), true);
    start_();

    at(3600);
    EXPECT_TRUE(entries().empty());
    EXPECT_EQ(term->hideRequests() + term->terminateRequests(), 0);
    EXPECT_EQ(second->hideRequests() + second->terminateRequests(), 0);
    EXPECT_TRUE(monitor->isRunningCommand("org.x.Term"));

    // The command ends at 3610; the next tick, at 3615, sees it and the minutes start then.
    at(3610);
    jobs.setRunsCommand(second->processIdentifier(), false);
    at(3615);
    EXPECT_FALSE(monitor->isRunningCommand("org.x.Term"));
    // The idle time starts at the tick that saw the end, 3615, and not at 3610, when the command
    // really ended.
    EXPECT_EQ(monitor->clock().idleSince("org.x.Term", Instant{0}), start + 3615);
    // 3900 is the last tick before the five minutes are full; 3915 completes them.
    at(3615 + 285);
    EXPECT_TRUE(entries().empty());
    at(3615 + 300);
    // Two processes, but one entry for the app.
    ASSERT_EQ(entries().size(), 1U);
    EXPECT_EQ(entries()[0].date, start + 3915);
}

// Own rules come with other apps left alone, and the other-apps modes come with no own rule, so
// each case tests one source of the action. Preview is included because its log entry has to wait
// just the same.
INSTANTIATE_TEST_SUITE_P(
    Rules, ARunningCommand,
    ::testing::Values(CommandCase{"ownQuitRule",
                                  {AppRule("org.x.Term", "Term", Action::quit, 5)},
                                  OtherAppsRule(Mode::leaveAlone, 5)},
                      CommandCase{"ownHideRule",
                                  {AppRule("org.x.Term", "Term", Action::hide, 5)},
                                  OtherAppsRule(Mode::leaveAlone, 5)},
                      CommandCase{"otherAppsQuit", {}, OtherAppsRule(Mode::quit, 5)},
                      CommandCase{"otherAppsPreview", {}, OtherAppsRule(Mode::preview, 5)}),
    [](const auto& info) { return std::string(info.param.what); });

// Asking about a process is put off until its app is due and could be acted on. This keeps the
// monitor from looking into terminals for nothing.
TEST_F(AppMonitorWaits, OnlyAnAppThatCouldBeActedOnIsLookedAt) {
    rules({AppRule("org.x.Due", "Due", Action::quit, 5),
           AppRule("org.x.Kept", "Kept", Action::never, 5)},
          OtherAppsRule(Mode::leaveAlone, 5));
    App due = launch(QStringLiteral("org.x.Due"));
    App kept = launch(QStringLiteral("org.x.Kept"));
    App unruled = launch(QStringLiteral("org.x.Unruled"));
    App front = launch(QStringLiteral("org.x.Front"));
    // Keeps Front in use for the whole test; the other three sit in the back from the start.
    workspace.activate(front);
    start_();

    at(285);
    EXPECT_EQ(jobs.questionsAbout(due->processIdentifier()), 0);
    at(300);
    // One question at the tick that makes the app due, and the quit request follows in that same
    // tick.
    EXPECT_EQ(jobs.questionsAbout(due->processIdentifier()), 1);
    EXPECT_EQ(due->terminateRequests(), 1);
    at(3600);
    EXPECT_EQ(jobs.questionsAbout(kept->processIdentifier()), 0);
    EXPECT_EQ(jobs.questionsAbout(unruled->processIdentifier()), 0);
    EXPECT_EQ(jobs.questionsAbout(front->processIdentifier()), 0);
}

// The command state is kept by app ID, so it must be dropped when the app ends or a later launch
// would inherit it.
TEST_F(AppMonitorWaits, AnAppThatEndsWhileItsCommandRunsIsForgotten) {
    rules({AppRule("org.x.Term", "Term", Action::quit, 5)});
    App term = launch(QStringLiteral("org.x.Term"));
    jobs.setRunsCommand(term->processIdentifier(), true);
    start_();
    at(300);
    // The app became due at this tick, which is when the command was first noticed.
    EXPECT_TRUE(monitor->isRunningCommand("org.x.Term"));
    workspace.end(term);
    at(315);
    EXPECT_FALSE(monitor->isRunningCommand("org.x.Term"));
    EXPECT_TRUE(entries().empty());
}

// The rules before and after a change, given as own rules plus the rule for other apps. Only a
// change in what applies to org.x.Calc itself may restart its minutes.
struct RuleChange {
    const char* what;
    std::vector<AppRule> before;
    OtherAppsRule otherBefore;
    std::vector<AppRule> after;
    OtherAppsRule otherAfter;
    // Whether the app counts its minutes from the change, or keeps the unused time it had.
    bool restarts;
};

// Runs the one scenario below for each change, with the job source attached but no command
// running.
class ARuleChange : public AppMonitorWaits, public ::testing::WithParamInterface<RuleChange> {};

// The new limit is one minute, and the app has already been idle for 90 seconds. If the old time
// still counted, it would be hit right after the change.
TEST_P(ARuleChange, CountsItsMinutesFromTheMomentItIsSet) {
    rules(GetParam().before, GetParam().otherBefore);
    App calc = launch(QStringLiteral("org.x.Calc"));
    start_();
    // 90 seconds in the back, then the rule changes: one minute.
    at(90);
    preferences->setRules(GetParam().after);
    preferences->setOtherApps(GetParam().otherAfter);
    // 45 seconds after the change, still short of the new minute.
    at(135);
    const Instant since = monitor->clock().idleSince("org.x.Calc", Instant{0});
    if (GetParam().restarts) {
        EXPECT_EQ(since, start + 90);
        EXPECT_TRUE(entries().empty());
        EXPECT_EQ(calc->hideRequests() + calc->terminateRequests(), 0);
        // 90 + 60 = 150, which is also a tick, so the action comes exactly when the new minute is
        // full.
        at(150);
        EXPECT_EQ(entries().size(), 1U);
    } else {
        // The entries are not compared here, because a one-minute hide rule that was there from
        // the start has already acted at 60.
        EXPECT_EQ(since, start);
    }
}

// The first five cases change the action, minutes or rule that applies to Calc, also through a
// wildcard or the other-apps rule. The last two change something that does not reach it: another
// app's rule, and the other-apps rule while an own rule takes precedence.
INSTANTIATE_TEST_SUITE_P(
    Changes, ARuleChange,
    ::testing::Values(RuleChange{"aNewOwnRule",
                                 {},
                                 OtherAppsRule(Mode::leaveAlone, 5),
                                 {AppRule("org.x.Calc", "Calc", Action::hide, 1)},
                                 OtherAppsRule(Mode::leaveAlone, 5),
                                 true},
                      RuleChange{"anOwnRulesMinutes",
                                 {AppRule("org.x.Calc", "Calc", Action::hide, 30)},
                                 OtherAppsRule(Mode::leaveAlone, 5),
                                 {AppRule("org.x.Calc", "Calc", Action::hide, 1)},
                                 OtherAppsRule(Mode::leaveAlone, 5),
                                 true},
                      RuleChange{"anOwnRulesAction",
                                 {AppRule("org.x.Calc", "Calc", Action::never, 1)},
                                 OtherAppsRule(Mode::leaveAlone, 5),
                                 {AppRule("org.x.Calc", "Calc", Action::quit, 1)},
                                 OtherAppsRule(Mode::leaveAlone, 5),
                                 true},
                      RuleChange{"aWildcardCoveringIt",
                                 {},
                                 OtherAppsRule(Mode::leaveAlone, 5),
                                 {AppRule("org.x.*", "X apps", Action::quit, 1)},
                                 OtherAppsRule(Mode::leaveAlone, 5),
                                 true},
                      RuleChange{"theRuleForOtherApps",
                                 {},
                                 OtherAppsRule(Mode::leaveAlone, 1),
                                 {},
                                 OtherAppsRule(Mode::quit, 1),
                                 true},
                      RuleChange{"anotherAppsRule",
                                 {AppRule("org.x.Calc", "Calc", Action::hide, 1)},
                                 OtherAppsRule(Mode::leaveAlone, 5),
                                 {AppRule("org.x.Calc", "Calc", Action::hide, 1),
                                  AppRule("org.x.Other", "Other", Action::quit, 1)},
                                 OtherAppsRule(Mode::leaveAlone, 5),
                                 false},
                      RuleChange{"theRuleForOtherAppsUnderAnOwnRule",
                                 {AppRule("org.x.Calc", "Calc", Action::never, 1)},
                                 OtherAppsRule(Mode::leaveAlone, 5),
                                 {AppRule("org.x.Calc", "Calc", Action::never, 1)},
                                 OtherAppsRule(Mode::quit, 1),
                                 false}),
    [](const auto& info) { return std::string(info.param.what); });

// Follows one app through a question that stays open, is cancelled, and is finally answered by the
// app's end.
TEST_F(AppMonitorWaits, WhileItsQuestionIsOpenAnAppIsNeitherAskedNorLoggedAgain) {
    rules({AppRule("org.x.Editor", "Editor", Action::quit, 1)});
    App editor = launch(QStringLiteral("org.x.Editor"), QStringLiteral("Editor"));
    start_();
    at(60);
    ASSERT_EQ(editor->terminateRequests(), 1);
    // Set after the first request at 60, so that the question belongs to that request.
    editor->setAnsweringQuit(true);
    at(75);
    EXPECT_TRUE(monitor->isAwaitingAnswer("org.x.Editor"));
    EXPECT_EQ(monitor->lastAction(), QStringLiteral("Waiting for Editor to answer"));
    // The check comes 20 seconds after the request, at 80, between two ticks. The app is still
    // there, so the outcome is a failure, although the question is merely open.
    at(80);
    ASSERT_EQ(entries().size(), 1U);
    EXPECT_EQ(entries()[0].outcome, RizuOutcome::failed(RizuFailure::stillRunning));

    // Ten minutes with the question open: due every minute, one entry, one request.
    at(660);
    EXPECT_EQ(editor->terminateRequests(), 1);
    EXPECT_EQ(entries().size(), 1U);
    EXPECT_TRUE(monitor->isAwaitingAnswer("org.x.Editor"));

    // The person cancels; the next ask is a real one, logged as such.
    editor->setAnsweringQuit(false);
    // The app has long been due, so the first tick without the question asks again at once.
    at(675);
    EXPECT_FALSE(monitor->isAwaitingAnswer("org.x.Editor"));
    EXPECT_EQ(editor->terminateRequests(), 2);
    EXPECT_EQ(entries().size(), 2U);
    EXPECT_EQ(monitor->lastAction(), QStringLiteral("Asked Editor to quit"));

    // Its end is its answer: nothing is awaited from an app that is gone.
    editor->setAnsweringQuit(true);
    // This tick is before the second request's check at 695, so the app's end at 690 settles the
    // outcome first.
    at(690);
    EXPECT_TRUE(monitor->isAwaitingAnswer("org.x.Editor"));
    workspace.end(editor);
    at(705);
    EXPECT_FALSE(monitor->isAwaitingAnswer("org.x.Editor"));
    // The newest entry comes first, so this is the second request; the first one keeps its
    // failure.
    EXPECT_EQ(entries()[0].outcome, RizuOutcome::quit());
}

} // namespace
} // namespace lullwick
