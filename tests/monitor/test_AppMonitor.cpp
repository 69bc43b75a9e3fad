// SPDX-License-Identifier: GPL-3.0-or-later
#include "EngineFixture.h"
#include "core/AppRuleStoredForm.h"
#include "core/OtherAppsRuleStoredForm.h"
#include "monitor/engine/AppMonitor.h"
#include "monitor/engine/Preferences.h"
#include "monitor/engine/RizuLogStore.h"
#include "monitor/testing/InMemoryDefaultsStore.h"
#include "monitor/testing/InMemoryWorkspace.h"
#include "monitor/testing/VirtualScheduler.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace lullwick {
namespace {

using Action = AppRule::Action;
using Mode = OtherAppsRule::Mode;
using App = test::EngineFixture::App;
constexpr qint32 firstPid = test::EngineFixture::firstPid;

// These tests run a monitor on virtual time. Rules and apps are set up first, start_() brings the
// monitor up with its first tick, and at(n) moves the clock to n seconds after the start, running
// what falls due on the way. Ticks come every 15 seconds, so a rule of 5 minutes first acts at
// 300. A quit is checked 20 seconds after its request and a hide after 3, which puts the checks at
// 320 and 303, between two ticks.
class AppMonitorTest : public test::EngineFixture {};

TEST_F(AppMonitorTest, TheRoadOfOneQuit) {
    rules({AppRule("org.x.Editor", "Editor", Action::quit, 5)});
    App editor = launch(QStringLiteral("org.x.Editor"), QStringLiteral("Text Editor"), 3000);
    // The estimate covers the app and its child processes: 3000 + 200 + 30 gives the 3230 bytes
    // expected in the entry and later in the freed total.
    workspace.setChildren(editor->processIdentifier(), {9001, 9002});
    workspace.setMemoryFootprint(9001, 200);
    workspace.setMemoryFootprint(9002, 30);
    start_();

    // The last tick before this moment was at 285, when the app had been idle for less than its
    // 300 seconds.
    at(299);
    EXPECT_TRUE(entries().empty());
    EXPECT_EQ(editor->terminateRequests(), 0);

    at(300);
    ASSERT_EQ(entries().size(), 1U);
    const RizuLogEntry& entry = entries()[0];
    EXPECT_EQ(entry.bundleIdentifier, "org.x.Editor");
    // The name comes from the rule, although the running app calls itself "Text Editor". An app
    // without a rule of its own is logged under its running name, as the preview test shows with
    // "Reader".
    EXPECT_EQ(entry.appName, "Editor");
    EXPECT_EQ(entry.action, Action::quit);
    EXPECT_EQ(entry.idleMinutes, 5);
    EXPECT_EQ(entry.date, start + 300);
    EXPECT_EQ(entry.outcome, RizuOutcome::pending());
    EXPECT_EQ(entry.memoryBytes, 3230U);
    EXPECT_EQ(editor->terminateRequests(), 1);
    EXPECT_EQ(monitor->lastAction(), QStringLiteral("Asked Editor to quit"));
    // The one waiting job is the check of this quit. Ticks do not show up in this count, so a zero
    // elsewhere means that no check is outstanding, not that the monitor has stopped.
    EXPECT_EQ(scheduler.waitingCount(), 1U);

    // A reported end settles the pending entry at once. The entry gets the time of the end, 302,
    // and not that of the check planned for 320.
    at(302);
    workspace.end(editor);
    EXPECT_EQ(entries()[0].outcome, RizuOutcome::quit());
    EXPECT_EQ(entries()[0].checkedAt, start + 302);
    EXPECT_EQ(log->log().freed, FreedMemory(3230, 1, start + 302));

    // The check still runs at 320 but finds the entry settled. It must neither move checkedAt nor
    // credit the same 3230 bytes a second time.
    at(320);
    EXPECT_EQ(scheduler.waitingCount(), 0U);
    EXPECT_EQ(entries()[0].outcome, RizuOutcome::quit());
    EXPECT_EQ(entries()[0].checkedAt, start + 302);
    EXPECT_EQ(log->log().freed.apps, 1);
    // The second argument is the fallback for an app with no recorded idle time. Getting
    // Instant{0} back therefore shows that the app was dropped from the clock when it ended.
    EXPECT_EQ(monitor->clock().idleSince("org.x.Editor", Instant{0}), Instant{0});
}

struct LateQuit {
    const char* what;
    // Counted from the request at 300, not from the check at 320, so 60 means that the app ends at
    // 360.
    Duration endsAfterRequest;
    RizuOutcome outcome;
    std::uint64_t freed;
};

class QuitStillRunningAtTheCheck : public AppMonitorTest,
                                   public ::testing::WithParamInterface<LateQuit> {};

// The check at 320 marks the quit as failed, yet that verdict is not final: an app that ends
// within an hour of the request turns it into a late success and its memory is credited. After
// that the failure stands.
TEST_P(QuitStillRunningAtTheCheck, IsCreditedOnlyWithinTheHour) {
    rules({AppRule("org.x.Editor", "Editor", Action::quit, 5)});
    App editor = launch(QStringLiteral("org.x.Editor"), QString(), 500);
    start_();
    at(320);
    ASSERT_EQ(entries().size(), 1U);
    EXPECT_EQ(entries()[0].outcome, RizuOutcome::failed(RizuFailure::stillRunning));
    EXPECT_EQ(entries()[0].checkedAt, start + 320);

    // No further requests, so the entry of the first one is the app's newest quit.
    preferences->setRules({AppRule("org.x.Editor", "Editor", Action::never, 5)});
    // No end has been reported up to here, so the entry still says stillRunning. Whether it
    // changes depends on the age of the request at the moment the end is reported.
    at(300 + GetParam().endsAfterRequest);
    workspace.end(editor);
    ASSERT_EQ(entries().size(), 1U);
    const RizuLogEntry& settled = entries()[0];
    EXPECT_EQ(settled.outcome, GetParam().outcome);
    EXPECT_EQ(log->log().freed.bytes, GetParam().freed);
}

// The hour includes its last second: an end at 3600 seconds still earns the 500 bytes, while one
// at 3615, a tick later, earns nothing.
INSTANTIATE_TEST_SUITE_P(
    Times, QuitStillRunningAtTheCheck,
    ::testing::Values(LateQuit{"afterAMinute", 60, RizuOutcome::quitAfterWaiting(), 500},
                      LateQuit{"atTheHour", 3600, RizuOutcome::quitAfterWaiting(), 500},
                      LateQuit{"afterTheHour", 3615, RizuOutcome::failed(RizuFailure::stillRunning),
                               0}),
    [](const ::testing::TestParamInfo<LateQuit>& info) { return info.param.what; });

TEST_F(AppMonitorTest, ARefusedQuitIsLoggedUncheckedAndAskedAgainAfterAFullIdlePeriod) {
    rules({AppRule("org.x.Editor", "Editor", Action::quit, 5)});
    App editor = launch(QStringLiteral("org.x.Editor"));
    // The app stays alive and the quit request reports that it was not delivered, which is a
    // different failure from an app that takes the request and keeps running.
    editor->setTerminateDelivered(false);
    start_();
    at(300);
    ASSERT_EQ(entries().size(), 1U);
    EXPECT_EQ(entries()[0].outcome, RizuOutcome::failed(RizuFailure::refused));
    EXPECT_EQ(monitor->lastAction(), QStringLiteral("Editor refused to quit"));
    // A refusal is known at the request itself, so the entry gets its final outcome straight away
    // and no check is planned.
    EXPECT_EQ(scheduler.waitingCount(), 0U);

    // The refused request restarted the idle time at 300. The tick at 585 sees 285 idle seconds
    // and does nothing, the one at 600 sees the full 300 and asks again.
    at(585);
    EXPECT_EQ(editor->terminateRequests(), 1);
    at(600);
    EXPECT_EQ(editor->terminateRequests(), 2);
    EXPECT_EQ(entries().size(), 2U);
}

// Unlike a quit, a hide does not restart the idle time, so an app that stays visible remains due
// at each tick. The log is spared by shouldRecord(), which holds back an equal entry until the
// earlier one is 600 seconds old.
TEST_F(AppMonitorTest, AHideTheAppDoesNotFollowIsAskedEveryTickAndLoggedAgainAfter600Seconds) {
    rules({AppRule("org.x.Viewer", "Viewer", Action::hide, 5)});
    App viewer = launch(QStringLiteral("org.x.Viewer"));
    viewer->setFollowsHide(false);
    start_();

    at(300);
    ASSERT_EQ(entries().size(), 1U);
    // The last action is set when the request is made. It keeps this wording even though the check
    // three seconds later finds that the app did not hide.
    EXPECT_EQ(monitor->lastAction(), QStringLiteral("Hid Viewer"));
    at(303);
    EXPECT_EQ(entries()[0].outcome, RizuOutcome::failed(RizuFailure::didNotHide));

    at(885);
    // Asked at 300, 315, ..., 885: 40 requests, still one entry.
    EXPECT_EQ(viewer->hideRequests(), 40);
    EXPECT_EQ(entries().size(), 1U);
    EXPECT_EQ(scheduler.waitingCount(), 0U);

    // The entry of 300 is now exactly 600 seconds old, so this request is logged again. At 885 it
    // was 585 seconds old and the request went out without an entry.
    at(900);
    EXPECT_EQ(viewer->hideRequests(), 41);
    ASSERT_EQ(entries().size(), 2U);
    EXPECT_EQ(entries()[0].date, start + 900);
}

TEST_F(AppMonitorTest, AHideThatWorksIsCheckedAsHiddenAndNotAskedAgain) {
    rules({AppRule("org.x.Viewer", "Viewer", Action::hide, 5)});
    App viewer = launch(QStringLiteral("org.x.Viewer"));
    start_();
    at(303);
    ASSERT_EQ(entries().size(), 1U);
    EXPECT_EQ(entries()[0].outcome, RizuOutcome::hidden());
    // The app has been idle far beyond its five minutes, but a hidden app is not due for hiding,
    // so the request count stays at one.
    at(1200);
    EXPECT_EQ(viewer->hideRequests(), 1);
}

TEST_F(AppMonitorTest, AnAppThatCameBackToTheFrontBeforeTheHideCheckIsLoggedSo) {
    rules({AppRule("org.x.Viewer", "Viewer", Action::hide, 5)});
    App viewer = launch(QStringLiteral("org.x.Viewer"));
    viewer->setFollowsHide(false);
    start_();
    // The app ignored the hide and is then brought to the front before the check at 303. The check
    // has to tell this from didNotHide, because an app in use is expected to be visible.
    at(301);
    workspace.activate(viewer);
    at(303);
    EXPECT_EQ(entries()[0].outcome, RizuOutcome::failed(RizuFailure::cameToFront));
}

TEST_F(AppMonitorTest, PreviewsOncePerIdlePeriodWithoutTouchingTheApp) {
    rules({}, OtherAppsRule(Mode::preview, 5));
    App reader = launch(QStringLiteral("org.x.Reader"), QStringLiteral("Reader"));
    start_();
    at(300);
    ASSERT_EQ(entries().size(), 1U);
    EXPECT_EQ(entries()[0].outcome, RizuOutcome::previewed());
    EXPECT_EQ(entries()[0].action, Action::hide);
    // No rule names this app, so the entry takes the name that the running app gives.
    EXPECT_EQ(entries()[0].appName, "Reader");
    EXPECT_EQ(monitor->lastAction(), QStringLiteral("Would have hidden Reader"));
    // A preview is final when it is logged. Nothing was asked of the app, so there is no result to
    // check.
    EXPECT_EQ(scheduler.waitingCount(), 0U);
    // A preview restarts the idle time as a quit request does. The next one is due at 300 + 300 =
    // 600, and without the restart each tick after 300 would log another.
    at(585);
    EXPECT_EQ(entries().size(), 1U);
    at(600);
    EXPECT_EQ(entries().size(), 2U);
    EXPECT_EQ(reader->hideRequests(), 0);
    EXPECT_EQ(reader->terminateRequests(), 0);
}

struct Interruption {
    const char* what;
    bool pause;
};

class IdleTimesRestart : public AppMonitorTest,
                         public ::testing::WithParamInterface<Interruption> {};

// Time that passes while tidying is paused or switched off must not count as idle time. Otherwise
// each app that had stayed in the background would be acted on as soon as tidying resumed.
TEST_P(IdleTimesRestart, WhenTidyingBecomesActiveAgain) {
    rules({AppRule("org.x.Viewer", "Viewer", Action::hide, 5)});
    App viewer = launch(QStringLiteral("org.x.Viewer"));
    start_();
    // The app has 200 of its 300 idle seconds when the interruption begins. These are lost too:
    // the count later starts again from zero.
    at(200);
    if (GetParam().pause) {
        preferences->setPausedUntil(start + 3600);
    } else {
        preferences->setEnabled(false);
    }
    at(3590);
    EXPECT_EQ(viewer->hideRequests(), 0);
    if (!GetParam().pause) {
        // Switching on again does not restart the clock by itself here. The next tick, at 3600,
        // does, so both kinds of interruption share the times expected below.
        preferences->setEnabled(true);
    }
    // The first tick at or after the end restarts every idle time.
    at(3600);
    EXPECT_EQ(monitor->clock().idleSince("org.x.Viewer", Instant{0}), start + 3600);
    // With the restart at 3600 the app is due at 3900. The tick at 3885 sees 285 idle seconds.
    at(3885);
    EXPECT_EQ(viewer->hideRequests(), 0);
    at(3900);
    EXPECT_EQ(viewer->hideRequests(), 1);
}

INSTANTIATE_TEST_SUITE_P(Kinds, IdleTimesRestart,
                         ::testing::Values(Interruption{"pause", true},
                                           Interruption{"switchOff", false}),
                         [](const auto& info) { return info.param.what; });

TEST_F(AppMonitorTest, ActiveAtCreationTheFirstTickStartsIdleTimesWithoutARestart) {
    rules({AppRule("org.x.Viewer", "Viewer", Action::hide, 5)});
    launch(QStringLiteral("org.x.Viewer"));
    // A quarter second passes before the start, so the first tick is told apart from the fixture's
    // start time. Idle time has to begin at that tick, with the fraction kept.
    clock.advance(0.25);
    start_();
    EXPECT_EQ(monitor->now(), start + 0.25);
    EXPECT_EQ(monitor->clock().idleSince("org.x.Viewer", Instant{0}), start + 0.25);
}

TEST_F(AppMonitorTest, TwoInstancesOfOneAppAreActedOnTogetherWithOneEntry) {
    rules({AppRule("org.x.Term", "Term", Action::quit, 5)});
    App first = launch(QStringLiteral("org.x.Term"), QString(), 100);
    App second = launch(QStringLiteral("org.x.Term"), QString(), 20);
    start_();
    at(300);
    ASSERT_EQ(entries().size(), 1U);
    // The estimate adds up the instances of the app: 100 + 20.
    EXPECT_EQ(entries()[0].memoryBytes, 120U);
    EXPECT_EQ(first->terminateRequests(), 1);
    EXPECT_EQ(second->terminateRequests(), 1);
    workspace.end(first);
    // One instance ending is not the app ending: nothing is credited, the idle time stays.
    EXPECT_EQ(entries()[0].outcome, RizuOutcome::pending());
    EXPECT_EQ(log->log().freed, FreedMemory());
    // The idle time runs from the request at 300. The surviving instance is therefore not asked
    // again before 600, which leaves room for the late end at 500.
    EXPECT_EQ(monitor->clock().idleSince("org.x.Term", Instant{0}), start + 300);

    // The survivor (asking about unsaved work, say) is still there at the check.
    at(320);
    EXPECT_EQ(entries()[0].outcome, RizuOutcome::failed(RizuFailure::stillRunning));

    // Before the next request is due.
    at(500);
    ASSERT_EQ(entries().size(), 1U);
    workspace.end(second);
    EXPECT_EQ(entries()[0].outcome, RizuOutcome::quitAfterWaiting());
    // The end of the last instance credits the whole estimate of 120 bytes as one app, dated 500.
    // It comes 200 seconds after the request, well within the hour.
    EXPECT_EQ(log->log().freed, FreedMemory(120, 1, start + 500));
    EXPECT_EQ(monitor->clock().idleSince("org.x.Term", Instant{0}), Instant{0});
    // The list change that follows finds the app already settled.
    scheduler.runPosted();
    EXPECT_EQ(log->log().freed.apps, 1);
}

TEST_F(AppMonitorTest, TwoInstancesOneStillRunningAtTheCheck) {
    rules({AppRule("org.x.Term", "Term", Action::quit, 5)});
    App first = launch(QStringLiteral("org.x.Term"));
    App second = launch(QStringLiteral("org.x.Term"));
    start_();
    at(300);
    // The flag is set on the app alone and no end is reported to the monitor, so the check must
    // look at the instances themselves. The quit counts as done when none of them is left running.
    first->setTerminated(true);
    at(320);
    EXPECT_EQ(entries()[0].outcome, RizuOutcome::failed(RizuFailure::stillRunning));
}

// A hide is checked over the instances still running: one that ended meanwhile is neither "not
// hidden" nor the app having closed.
TEST_F(AppMonitorTest, AHideIsCheckedOverTheInstancesStillRunning) {
    rules({AppRule("org.x.Viewer", "Viewer", Action::hide, 5)});
    App first = launch(QStringLiteral("org.x.Viewer"));
    App second = launch(QStringLiteral("org.x.Viewer"));
    // One instance hides and the other stays visible. Judged over both, the check would have to
    // say didNotHide.
    second->setFollowsHide(false);
    start_();
    at(300);
    ASSERT_EQ(entries().size(), 1U);
    EXPECT_EQ(second->hideRequests(), 1);
    EXPECT_TRUE(first->isHidden());
    EXPECT_FALSE(second->isHidden());
    // The visible instance ends between request and check. That leaves the hidden one to judge by,
    // so the result is hidden.
    second->setTerminated(true);
    at(303);
    EXPECT_EQ(entries()[0].outcome, RizuOutcome::hidden());
}

// Only when every instance ended before the request is the app closed meanwhile.
TEST_F(AppMonitorTest, AnAppWithOneInstanceLeftIsStillAskedWhenTheOtherEndedBeforeTheRequest) {
    rules({AppRule("org.x.Viewer", "Viewer", Action::hide, 5)});
    App gone = launch(QStringLiteral("org.x.Viewer"));
    App left = launch(QStringLiteral("org.x.Viewer"));
    start_();
    gone->setTerminated(true);
    // perform() is called directly with a list that still holds the ended instance, as if it had
    // ended after the list was made. The request must go to the one that is left and the entry
    // stay open for its check.
    monitor->perform(RizuAction::hide("org.x.Viewer"), {gone, left});
    ASSERT_EQ(entries().size(), 1U);
    EXPECT_EQ(entries()[0].outcome, RizuOutcome::pending());
    EXPECT_EQ(left->hideRequests(), 1);
}

// The entry names the minutes of the rule that made the app due, not those of other apps.
TEST_F(AppMonitorTest, AnEntryRecordsTheMinutesOfTheAppsOwnRule) {
    AppRule slowRule("org.x.Slow", "Slow", Action::hide, 5);
    // Set on the field after construction, which puts a value above the limit of 720 minutes into
    // the stored rules.
    slowRule.minutes = 900;
    rules({AppRule("org.x.Viewer", "Viewer", Action::hide, 7), slowRule},
          OtherAppsRule(Mode::hide, 5));
    launch(QStringLiteral("org.x.Viewer"));
    launch(QStringLiteral("org.x.Other"));
    start_();
    // At 420 the app with the 7-minute rule has just come due, while the one under the 5-minute
    // rule for other apps was hidden at 300. A hidden app is not asked again, so there are two
    // entries.
    at(420);
    ASSERT_EQ(entries().size(), 2U);
    std::map<std::string, std::int64_t> minutes;
    for (const RizuLogEntry& entry : entries()) {
        minutes[entry.bundleIdentifier] = entry.idleMinutes;
    }
    EXPECT_EQ(minutes["org.x.Viewer"], 7);
    EXPECT_EQ(minutes["org.x.Other"], 5);
    // A stored value out of range is recorded as the limit that was used.
    launch(QStringLiteral("org.x.Slow"));
    // The app was launched after the tick at 420, so its idle time starts at 435. It is due 720 *
    // 60 = 43200 seconds later, which is the moment used here.
    at(420 + 720 * 60 + 15);
    const auto slow = std::find_if(entries().begin(), entries().end(), [](const RizuLogEntry& e) {
        return e.bundleIdentifier == "org.x.Slow";
    });
    ASSERT_NE(slow, entries().end());
    EXPECT_EQ(slow->idleMinutes, 720);
}

TEST_F(AppMonitorTest, NoRequestGoesToAnAppInFrontToLullwickOrToAnotherApp) {
    rules({AppRule("org.x.Term", "Term", Action::quit, 5),
           AppRule("app.lullwick.Lullwick", "Lullwick", Action::quit, 5)},
          OtherAppsRule(Mode::quit, 5));
    App front = launch(QStringLiteral("org.x.Term"));
    // This instance is in the background, but it shares its ID with the one in front. An app is in
    // use as a whole, so neither instance may be asked.
    App backTerm = launch(QStringLiteral("org.x.Term"));
    App self = launch(QStringLiteral("app.lullwick.Lullwick"));
    workspace.setOwnBundleIdentifier(QStringLiteral("app.lullwick.Lullwick"));
    // Our own process under an ID that is not ours.
    auto ownProcess = std::make_shared<InMemoryRunningApplication>(
        QStringLiteral("org.x.Impostor"), QStringLiteral("Impostor"),
        static_cast<qint32>(QCoreApplication::applicationPid()));
    workspace.launch(ownProcess);
    // Without a bundle identifier there is nothing to match a rule against or to keep an idle time
    // under. The name must not stand in for it, as the last expectation confirms.
    App nameless = launch(std::nullopt, QStringLiteral("Nameless"));
    App other = launch(QStringLiteral("org.x.Other"));
    workspace.activate(front);
    start_();

    at(3600);
    EXPECT_EQ(front->terminateRequests() + backTerm->terminateRequests(), 0);
    EXPECT_EQ(self->terminateRequests(), 0);
    EXPECT_EQ(ownProcess->terminateRequests(), 0);
    EXPECT_EQ(nameless->terminateRequests(), 0);
    // The control case: this app shows that the rule for other apps was in force all along. It
    // never ends, so it is asked more than once within the hour.
    EXPECT_GE(other->terminateRequests(), 1);
    for (const RizuLogEntry& entry : entries()) {
        EXPECT_EQ(entry.bundleIdentifier, "org.x.Other");
    }
    EXPECT_EQ(monitor->clock().idleSince("Nameless", Instant{0}), Instant{0});
}

// Nothing was in front before, so nothing left the front: only the tick can see the change.
TEST_F(AppMonitorTest, AnAppSeenInTheBackThatComesToTheFrontIsLeftAlone) {
    rules({AppRule("org.x.Term", "Term", Action::quit, 5)});
    App term = launch(QStringLiteral("org.x.Term"));
    start_();
    at(120);
    // The app had been idle for 120 seconds. It stays in front from here on, so the 300 are never
    // reached.
    workspace.activate(term);
    at(3600);
    EXPECT_EQ(term->terminateRequests(), 0);
    EXPECT_TRUE(entries().empty());
}

// A tick with nothing due keeps the last plan while only the time moved. A change no report
// told of, seen only by looking at the app, still counts at the next tick.
struct UnreportedChange {
    const char* what;
    std::function<void(InMemoryRunningApplication&)> before;
    // Applied to the app object itself and not through the workspace, so the monitor gets no
    // report of it.
    std::function<void(InMemoryRunningApplication&)> change;
    // When the hide comes, after the start.
    Duration hiddenBy;
};

class AnUnreportedChange : public AppMonitorTest,
                           public ::testing::WithParamInterface<UnreportedChange> {};

TEST_P(AnUnreportedChange, IsSeenAtTheNextTick) {
    rules({AppRule("org.x.Viewer", "Viewer", Action::hide, 5)});
    App viewer = launch(QStringLiteral("org.x.Viewer"));
    viewer->setFollowsHide(false);
    GetParam().before(*viewer);
    start_();
    // The 300 seconds ran out long ago, and the state set by before() alone has kept the app from
    // being asked. The change comes just after the tick at 600, so 615 is the first tick that can
    // see it.
    at(600);
    EXPECT_EQ(viewer->hideRequests(), 0);
    GetParam().change(*viewer);
    at(GetParam().hiddenBy - 15);
    EXPECT_EQ(viewer->hideRequests(), 0);
    at(GetParam().hiddenBy);
    EXPECT_EQ(viewer->hideRequests(), 1);
}

// In the first two cases the idle time kept running while the app was hidden or active, so it is
// due as soon as that state ends, at 615. In the third the count begins at 615 and 300 seconds
// more give 915.
INSTANTIATE_TEST_SUITE_P(
    Changes, AnUnreportedChange,
    ::testing::Values(UnreportedChange{"shownAgain", [](auto& app) { app.setHidden(true); },
                                       [](auto& app) { app.setHidden(false); }, 615},
                      UnreportedChange{"leftTheFront", [](auto& app) { app.setActive(true); },
                                       [](auto& app) { app.setActive(false); }, 615},
                      // Listed as regular only now: its unused time starts at that tick.
                      UnreportedChange{"becameRegular", [](auto& app) { app.setRegular(false); },
                                       [](auto& app) { app.setRegular(true); }, 915}),
    [](const ::testing::TestParamInfo<UnreportedChange>& info) { return info.param.what; });

// Rules that change are planned with at the next tick, though nothing of the apps changed.
TEST_F(AppMonitorTest, ANewRuleIsPlannedWithAtTheNextTick) {
    rules({AppRule("org.x.Viewer", "Viewer", Action::hide, 5)}, OtherAppsRule(Mode::leaveAlone, 5));
    App viewer = launch(QStringLiteral("org.x.Viewer"));
    App reader = launch(QStringLiteral("org.x.Reader"));
    // Hidden from the start, so the viewer is not due, and the reader is left alone. No tick up to
    // 600 has anything to do, which is when an earlier plan would be kept.
    viewer->setHidden(true);
    start_();
    at(600);
    // The reader's rule is new: its unused time starts now, and it is hidden five minutes later.
    preferences->setOtherApps(OtherAppsRule(Mode::hide, 5));
    // The tick at 615 is the first to see the new rule, so the reader is due at 915. A count from
    // the monitor's start would have hidden it at 615, and a plan kept too long would not hide it
    // at all.
    at(885);
    EXPECT_EQ(reader->hideRequests(), 0);
    at(915);
    EXPECT_EQ(reader->hideRequests(), 1);
    EXPECT_EQ(viewer->hideRequests(), 0);
}

TEST_F(AppMonitorTest, IdleTimeRunsFromTheMomentTheAppLeftTheFront) {
    rules({AppRule("org.x.Viewer", "Viewer", Action::hide, 5)});
    App viewer = launch(QStringLiteral("org.x.Viewer"));
    App other = launch(QStringLiteral("org.x.Other"));
    workspace.activate(viewer);
    start_();
    // The switch falls between two ticks. The idle time must take the exact moment from the
    // activation report, and not the tick at 1005 that follows.
    at(1000.5);
    workspace.activate(other);
    EXPECT_EQ(monitor->clock().idleSince("org.x.Viewer", Instant{0}), start + 1000.5);
    // Due at 1000.5 + 300 = 1300.5. The tick at 1290 comes too early and the one at 1305 is the
    // first that can act.
    at(1290);
    EXPECT_EQ(viewer->hideRequests(), 0);
    at(1305);
    EXPECT_EQ(viewer->hideRequests(), 1);
}

TEST_F(AppMonitorTest, AnAppWhoseEndWasNotReportedIsFoundByTheRunningList) {
    rules({AppRule("org.x.Editor", "Editor", Action::quit, 5)});
    App editor = launch(QStringLiteral("org.x.Editor"), QString(), 70);
    start_();
    at(300);
    ASSERT_EQ(entries()[0].outcome, RizuOutcome::pending());
    EXPECT_EQ(monitor->knownRunning(), (std::set<std::string, std::less<>>{"org.x.Editor"}));

    at(305);
    // The running list changes but no termination is reported. The monitor reacts to the list in a
    // posted job, so the entry stays pending until runPosted() runs it.
    workspace.endWithoutReport(editor);
    EXPECT_EQ(entries()[0].outcome, RizuOutcome::pending());
    scheduler.runPosted();
    // The app was found gone at 305, before the check at 320, so this is a plain quit and not one
    // after waiting.
    EXPECT_EQ(entries()[0].outcome, RizuOutcome::quit());
    EXPECT_TRUE(monitor->knownRunning().empty());
    EXPECT_EQ(monitor->clock().idleSince("org.x.Editor", Instant{0}), Instant{0});

    // The late termination report finds nothing more to do.
    QSignalSpy changed(log.get(), &RizuLogStore::logChanged);
    // Both paths can report the same end, in either order. The second must leave the log
    // untouched, or the 70 bytes would be credited twice.
    monitor->appDidTerminate(editor);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(log->log().freed.bytes, 70U);
}

TEST_F(AppMonitorTest, AnAppLaunchedLaterIsKnownAndItsUnreportedEndIsFound) {
    App viewer = launch(QStringLiteral("org.x.Viewer"));
    start_();
    App editor = launch(QStringLiteral("org.x.Editor"));
    // A launch after the start also reaches the set of known apps through a posted job. Being in
    // that set is what lets a later disappearance from the list be noticed.
    scheduler.runPosted();
    EXPECT_EQ(monitor->knownRunning(),
              (std::set<std::string, std::less<>>{"org.x.Editor", "org.x.Viewer"}));
    // Ticks have to pass first, so that the app has an idle time whose removal can be seen below.
    at(60);
    ASSERT_NE(monitor->clock().idleSince("org.x.Editor", Instant{0}), Instant{0});

    workspace.endWithoutReport(editor);
    scheduler.runPosted();
    EXPECT_EQ(monitor->knownRunning(), (std::set<std::string, std::less<>>{"org.x.Viewer"}));
    EXPECT_EQ(monitor->clock().idleSince("org.x.Editor", Instant{0}), Instant{0});
}

TEST_F(AppMonitorTest, AnAppStartedAgainCountsFromItsFirstTick) {
    rules({AppRule("org.x.Viewer", "Viewer", Action::hide, 5)});
    App viewer = launch(QStringLiteral("org.x.Viewer"));
    start_();
    at(250);
    // The end discards the 250 idle seconds collected so far. Had they been kept, the new instance
    // would be hidden at 300, only 40 seconds after its launch.
    workspace.end(viewer);
    at(260);
    App again = launch(QStringLiteral("org.x.Viewer"));
    // Launched at 260, the app is first seen by the tick at 270, and 270 + 300 gives the hide at
    // 570.
    at(270);
    EXPECT_EQ(monitor->clock().idleSince("org.x.Viewer", Instant{0}), start + 270);
    at(555);
    EXPECT_EQ(again->hideRequests(), 0);
    at(570);
    EXPECT_EQ(again->hideRequests(), 1);
}

TEST_F(AppMonitorTest, UnreadableRulesKeepTheClockRunningButNothingIsTidied) {
    // Text where encoded data is expected, so the rules cannot be decoded. This must not be
    // treated as an empty list of rules.
    store.setObject("rules", QStringLiteral("not data"));
    // This rule is readable and would ask for quits. It must not be applied while the app rules
    // are unreadable, since there is no telling which apps have a rule of their own.
    store.setObject("otherApps", QByteArray::fromStdString(StoredForm<OtherAppsRule>::encode(
                                     OtherAppsRule(Mode::quit, 1))));
    App editor = launch(QStringLiteral("org.x.Editor"));
    start_();
    at(7200);
    EXPECT_EQ(editor->terminateRequests() + editor->hideRequests(), 0);
    EXPECT_TRUE(entries().empty());
    EXPECT_EQ(monitor->clock().idleSince("org.x.Editor", Instant{0}), start);
    // The unreadable value stays in the store as it was, and is not replaced by an empty or
    // default list.
    EXPECT_EQ(store.object("rules"), QVariant(QStringLiteral("not data")));
}

TEST_F(AppMonitorTest, ChecksDoNothingOnceTheLogWasClearedOrTheMonitorIsGone) {
    rules({AppRule("org.x.Editor", "Editor", Action::quit, 5),
           AppRule("org.x.Viewer", "Viewer", Action::hide, 5)});
    launch(QStringLiteral("org.x.Editor"));
    launch(QStringLiteral("org.x.Viewer"));
    start_();
    at(300);
    ASSERT_EQ(entries().size(), 2U);
    // Both checks are still waiting when their entries disappear. The hide check at 303 runs
    // before the next expectation and must not bring an entry back.
    log->clear();
    at(310);
    EXPECT_TRUE(entries().empty());

    // The quit at 300 restarted the editor's idle time, so it is asked again at 600 and a new
    // check waits for 620.
    at(600);
    monitor.reset();
    const std::size_t waiting = scheduler.waitingCount();
    EXPECT_GT(waiting, 0U);
    // The scheduler outlives the monitor and still runs the waiting check. The check has to notice
    // that its monitor is gone and leave the entry pending, without touching the destroyed object.
    at(4000);
    EXPECT_EQ(scheduler.waitingCount(), 0U);
    for (const RizuLogEntry& entry : entries()) {
        EXPECT_EQ(entry.outcome, RizuOutcome::pending());
    }
}

TEST_F(AppMonitorTest, ObserversHearOfTicksTimeAndTheLastAction) {
    rules({AppRule("org.x.Viewer", "Viewer", Action::hide, 5)});
    launch(QStringLiteral("org.x.Viewer"));
    start_();
    // The spies are attached after the start, so its first tick is not counted: 300 / 15 = 20
    // ticks remain.
    QSignalSpy ticked(monitor.get(), &AppMonitor::ticked);
    QSignalSpy now(monitor.get(), &AppMonitor::nowChanged);
    QSignalSpy lastAction(monitor.get(), &AppMonitor::lastActionChanged);
    at(300);
    EXPECT_EQ(ticked.count(), 20);
    EXPECT_EQ(now.count(), 20);
    EXPECT_EQ(lastAction.count(), 1);
    // A tick whose time did not move changes nothing to redraw.
    monitor->tick();
    EXPECT_EQ(ticked.count(), 21);
    EXPECT_EQ(now.count(), 20);
}

// The memory estimate over a process tree.
struct FrontCase {
    const char* what;
    RizuAction::Kind kind;
    // A second instance of the app, behind the one in front.
    bool withBackInstance;
};

class AnActionOnTheFrontApp : public AppMonitorTest,
                              public ::testing::WithParamInterface<FrontCase> {};

// An app can come to the front between the planning of an action and its execution. perform()
// therefore checks again and drops the action, leaving no trace in the log, the last action or the
// scheduler.
TEST_P(AnActionOnTheFrontApp, IsDroppedWithoutAnEntryARequestOrANewLastAction) {
    rules({AppRule("org.x.Viewer", "Viewer", Action::hide, 5),
           AppRule("org.x.Other", "Other", Action::hide, 5)});
    App front = launch(QStringLiteral("org.x.Viewer"));
    App back = GetParam().withBackInstance ? launch(QStringLiteral("org.x.Viewer")) : nullptr;
    App other = launch(QStringLiteral("org.x.Other"));
    workspace.activate(front);
    start_();
    const QList<RunningApplicationPtr> regular = workspace.runningApplications();
    // A line of an earlier action, so that "unchanged" is told apart from "never set".
    monitor->perform(RizuAction::hide("org.x.Other"), regular);
    ASSERT_EQ(monitor->lastAction(), QStringLiteral("Hid Other"));
    // The hide of the other app has left its own check waiting. The dropped action is measured
    // against this number, not against zero.
    const std::size_t checks = scheduler.waitingCount();

    // The action names the app by ID and the list holds all its instances, so the one in front
    // also protects the one behind it.
    monitor->perform(RizuAction{GetParam().kind, "org.x.Viewer"}, regular);

    ASSERT_EQ(entries().size(), 1U);
    EXPECT_EQ(entries()[0].bundleIdentifier, "org.x.Other");
    EXPECT_EQ(monitor->lastAction(), QStringLiteral("Hid Other"));
    EXPECT_EQ(scheduler.waitingCount(), checks);
    for (const App& app : {front, back}) {
        // The second instance is null in the cases that run with a single one.
        if (app) {
            EXPECT_EQ(app->hideRequests(), 0);
            EXPECT_EQ(app->terminateRequests(), 0);
            EXPECT_FALSE(app->isHidden());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, AnActionOnTheFrontApp,
    ::testing::Values(FrontCase{"hide", RizuAction::Kind::hide, false},
                      FrontCase{"quit", RizuAction::Kind::quit, false},
                      FrontCase{"preview", RizuAction::Kind::previewHide, false},
                      FrontCase{"hideWithABackInstance", RizuAction::Kind::hide, true},
                      FrontCase{"quitWithABackInstance", RizuAction::Kind::quit, true}),
    [](const auto& info) { return std::string(info.param.what); });

struct Previous {
    std::string bundleIdentifier;
    Action action;
    RizuOutcome outcome;
    // Counted back from the date of the entry under test, so a larger number means an older entry.
    Duration secondsBefore;
};

struct RecordCase {
    const char* what;
    // Oldest first, as they were logged.
    std::vector<Previous> previous;
    Action action;
    bool recorded;
};

class ShouldRecord : public AppMonitorTest, public ::testing::WithParamInterface<RecordCase> {};

TEST_P(ShouldRecord, DecidesByTheNewestEntryOfTheSameApp) {
    start_();
    // The clock itself stays at the start. The ages come from the dates of the entries, and 1000
    // seconds leave room for a previous entry 600 seconds older.
    const Instant now = start + 1000;
    std::uint8_t n = 0;
    const auto entry = [&](const std::string& id, Action action, RizuOutcome outcome, Instant at) {
        Uuid::Bytes bytes{};
        // A counter in the last byte gives each entry an ID of its own.
        bytes[15] = ++n;
        return RizuLogEntry(Uuid(bytes), at, id, "App", action, 5, outcome, std::nullopt);
    };
    for (const Previous& previous : GetParam().previous) {
        log->add(entry(previous.bundleIdentifier, previous.action, previous.outcome,
                       now - previous.secondsBefore));
    }
    EXPECT_EQ(
        monitor->shouldRecord(entry("org.x.App", GetParam().action, RizuOutcome::pending(), now)),
        GetParam().recorded);
}

// The two outcomes that can hold back a repeated entry. While one of them stands, the same request
// is likely to be made again at the next tick, and logging each would flood the log.
const RizuOutcome pending = RizuOutcome::pending();
const RizuOutcome didNotHide = RizuOutcome::failed(RizuFailure::didNotHide);

// An entry is held back when the newest one of the same app has the same action, is pending or
// didNotHide, and is less than 600 seconds old: 599 holds it back, 600 does not. An older entry
// behind the newest has no say, as the last two cases show both ways round.
INSTANTIATE_TEST_SUITE_P(
    Rules, ShouldRecord,
    ::testing::Values(
        RecordCase{"noPrevious", {}, Action::hide, true},
        RecordCase{"onlyAnotherAppsPendingEntry",
                   {{"org.x.Other", Action::hide, pending, 10}},
                   Action::hide,
                   true},
        RecordCase{"previousOfAnotherAction",
                   {{"org.x.App", Action::quit, pending, 10}},
                   Action::hide,
                   true},
        RecordCase{"previousPending600SecondsApart",
                   {{"org.x.App", Action::hide, pending, 600}},
                   Action::hide,
                   true},
        RecordCase{"previousDidNotHide600SecondsApart",
                   {{"org.x.App", Action::hide, didNotHide, 600}},
                   Action::hide,
                   true},
        RecordCase{"previousPending599SecondsApart",
                   {{"org.x.App", Action::hide, pending, 599}},
                   Action::hide,
                   false},
        RecordCase{
            "previousPending", {{"org.x.App", Action::quit, pending, 10}}, Action::quit, false},
        RecordCase{"previousDidNotHide",
                   {{"org.x.App", Action::hide, didNotHide, 10}},
                   Action::hide,
                   false},
        RecordCase{"otherwiseHidden",
                   {{"org.x.App", Action::hide, RizuOutcome::hidden(), 10}},
                   Action::hide,
                   true},
        RecordCase{"otherwiseRefused",
                   {{"org.x.App", Action::quit, RizuOutcome::failed(RizuFailure::refused), 10}},
                   Action::quit,
                   true},
        RecordCase{"theNewestEntryDecides",
                   {{"org.x.App", Action::hide, pending, 20},
                    {"org.x.App", Action::hide, RizuOutcome::hidden(), 10}},
                   Action::hide,
                   true},
        RecordCase{"theNewestEntryDecidesAgainst",
                   {{"org.x.App", Action::hide, RizuOutcome::hidden(), 20},
                    {"org.x.App", Action::hide, didNotHide, 10}},
                   Action::hide,
                   false}),
    [](const auto& info) { return std::string(info.param.what); });

class MemoryEstimateTest : public AppMonitorTest {
protected:
    // The tests below call the monitor directly, so it has to be running before their bodies
    // start. With no app rules, the process trees they build are all that matters.
    void SetUp() override {
        rules({});
        start_();
    }
};

TEST_F(MemoryEstimateTest, CountsEveryDescendantOnceAndSkipsIdsThatAreNotPositive) {
    workspace.setMemoryFootprint(10, 1);
    workspace.setMemoryFootprint(11, 10);
    workspace.setMemoryFootprint(12, 100);
    workspace.setMemoryFootprint(0, 100000);
    // Process 12 is a child of both 10 and 11, and 11 is also passed as a root below, so counting
    // by path would add them twice. The footprint given to ID 0 would show up in the sum if that
    // ID were followed.
    workspace.setChildren(10, {11, 12, 0, -1});
    workspace.setChildren(11, {12});
    // A child that cannot be read still has its children counted.
    workspace.setChildren(12, {13});
    workspace.setChildren(13, {14});
    workspace.setMemoryFootprint(14, 1000);
    // 1 + 10 + 100 + 1000. Process 13 has no footprint and adds nothing, but the walk goes on
    // through it to 14.
    EXPECT_EQ(monitor->memoryEstimate({10, 11}), 1111U);
    EXPECT_EQ(monitor->childProcessIdentifiers(10), (QList<qint32>{11, 12}));
    // With no readable process there is no estimate at all, which is kept apart from an estimate
    // of zero bytes.
    EXPECT_FALSE(monitor->memoryEstimate({77}));
    EXPECT_FALSE(monitor->memoryEstimate({}));
}

TEST_F(MemoryEstimateTest, ATreeOf600ProcessesIsCountedOver500) {
    QList<qint32> children;
    // IDs 101 to 699 are 599 children, which with the root 100 make 600 processes of one byte
    // each. The sum thus equals the number of processes counted.
    for (qint32 pid = 101; pid < 700; ++pid) {
        children.push_back(pid);
        workspace.setMemoryFootprint(pid, 1);
    }
    workspace.setMemoryFootprint(100, 1);
    workspace.setChildren(100, children);
    // The walk stops after 500 processes, so a very large tree gives an estimate that is too low
    // but takes a bounded amount of work.
    EXPECT_EQ(monitor->memoryEstimate({100}), 500U);
}

TEST_F(MemoryEstimateTest, AQuitWhoseProcessesEndedBeforeTheEstimateIsClosedMeanwhile) {
    App gone = launch(QStringLiteral("org.x.Gone"));
    gone->setTerminated(true);
    // The only instance in the list has already ended. The action is still logged, but with its
    // final outcome and without a request.
    monitor->perform(RizuAction::quit("org.x.Gone"), {gone});
    ASSERT_EQ(entries().size(), 1U);
    EXPECT_FALSE(entries()[0].memoryBytes);
    EXPECT_EQ(entries()[0].outcome, RizuOutcome::closedMeanwhile());
    EXPECT_EQ(gone->terminateRequests(), 0);
    // Nothing was asked of the app, so there is no action to report and the value stays unset.
    EXPECT_FALSE(monitor->lastAction());
}

} // namespace
} // namespace lullwick
