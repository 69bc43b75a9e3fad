// SPDX-License-Identifier: GPL-3.0-or-later
#include "EngineFixture.h"
#include "core/AppRuleStoredForm.h"
#include "core/OtherAppsRuleStoredForm.h"
#include "monitor/engine/AppMonitor.h"
#include "monitor/engine/Preferences.h"
#include "monitor/engine/RizuLogStore.h"
#include "monitor/testing/InMemoryAudioActivity.h"
#include "monitor/testing/InMemoryDefaultsStore.h"
#include "monitor/testing/InMemoryMemoryPressure.h"
#include "monitor/testing/InMemoryWorkspace.h"
#include "monitor/testing/VirtualScheduler.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace lullwick {
namespace {

using Action = AppRule::Action;
using Mode = OtherAppsRule::Mode;
using App = InMemoryWorkspace::App;

// Tests how the monitor judges memory readings as enough, short or unknown, and how a shortage
// makes it ask idle apps with a quit rule to quit before their own minutes are up. The tests feed
// readings through the in-memory pressure source, move virtual time with at(), then read the apps'
// request counts and the log. The monitor acts on ticks 15 seconds apart, so a new reading is
// normally followed by at() to a later tick. The fixture's constructor already starts the monitor,
// so a test body begins with it running and memory calm.
constexpr quint64 mib = 1024 * 1024;

// Leaves both pressure averages at zero, so that only the available share can make a reading
// short. The product is cut to a whole number: a share of 0.05 gives 419430 of 8388608.
MemoryReading availableShare(double share) {
    constexpr std::uint64_t total = 8 * 1024 * 1024;
    return {MemoryPressure{{0, 0}, PressureAverages{0, 0}},
            MemoryAvailability{static_cast<std::uint64_t>(share * total), total}};
}

// Half available is far enough above the leaving mark to end a shortage at once.
const MemoryReading calm = availableShare(0.5);
// One twentieth is below the entering mark, so a single reading like this starts a shortage.
const MemoryReading scarce = availableShare(0.05);
// Between the marks: not enough to become short, not enough to stop being short.
const MemoryReading between = availableShare(0.12);

// Three idle apps ruled "quit after 60 min" of 300, 900 and 600 MiB; one ruled "hide"; one in
// front and one playing sound, both ruled to quit and bigger than any of the three.
class AppMonitorMemoryTest : public test::EngineFixture {
protected:
    using App = InMemoryWorkspace::App;

    InMemoryAudioActivity audio;
    InMemoryMemoryPressure pressure;
    App viewer, editor, notes, player, browser, music;

    // Rules, switch, apps, front app, sound and first reading are all in place before start_(), so
    // the monitor's first look already sees the full scene. The memory source is attached last, to
    // the started monitor.
    AppMonitorMemoryTest() {
        rules({AppRule("org.x.Viewer", "Viewer", Action::quit, 60),
               AppRule("org.x.Editor", "Editor", Action::quit, 60),
               AppRule("org.x.Notes", "Notes", Action::quit, 60),
               AppRule("org.x.Player", "Player", Action::hide, 60),
               AppRule("org.x.Browser", "Browser", Action::quit, 60),
               AppRule("org.x.Music", "Music", Action::quit, 60)});
        store.setBool("quitsSoonerWhenMemoryIsShort", true);
        viewer = launch("org.x.Viewer", 5001, 300);
        editor = launch("org.x.Editor", 5002, 900);
        notes = launch("org.x.Notes", 5003, 600);
        player = launch("org.x.Player", 5004, 2000);
        browser = launch("org.x.Browser", 5005, 3000);
        music = launch("org.x.Music", 5006, 2500);
        workspace.activate(browser);
        // The stream carries 5006, the process of Music, which is what marks that app as playing.
        audio.setStreams({AudioStream{1, false, false, 5006, {}}});
        pressure.setReading(calm);

        start_(&audio);
        monitor->watchMemory(&pressure);
    }

    // The first six characters, "org.x.", are cut off to get the name, so "org.x.Editor" is
    // launched as "Editor", the name the action texts show. The footprint is set by process, in
    // MiB, and decides who is biggest.
    App launch(const char* id, qint32 pid, quint64 megabytes) {
        App app = workspace.launch(QString::fromLatin1(id), QString::fromLatin1(id).mid(6), pid);
        workspace.setMemoryFootprint(pid, megabytes * mib);
        return app;
    }

    // The order is Viewer, Editor, Notes, Player, Browser, Music. A result of {0, 1, 0, 0, 0, 0}
    // therefore means that only the Editor was asked, once.
    std::vector<int> quitRequests() const {
        return {viewer->terminateRequests(),  editor->terminateRequests(),
                notes->terminateRequests(),   player->terminateRequests(),
                browser->terminateRequests(), music->terminateRequests()};
    }
    // Covers just the three apps that a shortage must leave alone; the others are followed through
    // their quit requests.
    int hideRequests() const {
        return player->hideRequests() + browser->hideRequests() + music->hideRequests();
    }
};

// Walks through a whole shortage: Editor (900 MiB), Notes (600) and Viewer (300) go in that order,
// each only after the one before is settled.
TEST_F(AppMonitorMemoryTest, ShortMemoryQuitsTheIdleQuitRuledAppsBiggestFirstOneAtATime) {
    // Ten idle minutes with calm memory: long enough for a shortage to act, far too short for the
    // 60-minute rules.
    at(600);
    EXPECT_EQ(quitRequests(), (std::vector<int>{0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(monitor->memoryState(), MemoryState::enough);

    pressure.setReading(scarce);
    at(615);
    EXPECT_EQ(monitor->memoryState(), MemoryState::shortage);
    EXPECT_EQ(quitRequests(), (std::vector<int>{0, 1, 0, 0, 0, 0}));
    EXPECT_EQ(*monitor->lastAction(), "Memory is short: asked Editor to quit");
    ASSERT_EQ(log->log().entries.size(), 1u);
    const RizuLogEntry& first = log->log().entries.front();
    EXPECT_TRUE(first.memoryWasShort);
    // The request came after 615 idle seconds, which is 10.25 minutes and is logged as 10.
    EXPECT_EQ(first.idleMinutes, 10);
    EXPECT_EQ(first.memoryBytes, 900 * mib);

    // Nothing more until the Editor's quit has been checked, 20 s after the request.
    at(630);
    EXPECT_EQ(quitRequests(), (std::vector<int>{0, 1, 0, 0, 0, 0}));
    workspace.end(editor);
    EXPECT_EQ(log->log().entries.front().outcome, RizuOutcome::quit());
    // Memory counts as freed once the app has ended, not when it is asked.
    EXPECT_EQ(log->log().freed.bytes, 900 * mib);
    at(645);
    EXPECT_EQ(quitRequests(), (std::vector<int>{0, 1, 1, 0, 0, 0}));
    workspace.end(notes);
    at(675);
    EXPECT_EQ(quitRequests(), (std::vector<int>{1, 1, 1, 0, 0, 0}));
    workspace.end(viewer);
    EXPECT_EQ(monitor->memoryQuitsAsked(), 3);
    // 900 + 600 + 300 MiB, from the footprints the apps had when they were launched.
    EXPECT_EQ(log->log().freed.bytes, 1800 * mib);
    EXPECT_EQ(log->log().freed.apps, 3);

    // What is left is in front, playing sound or ruled to hide: nothing else is asked.
    at(3000);
    EXPECT_EQ(quitRequests(), (std::vector<int>{1, 1, 1, 0, 0, 0}));
    EXPECT_EQ(hideRequests(), 0);
    EXPECT_EQ(log->log().entries.size(), 3u);
    for (const RizuLogEntry& entry : log->log().entries) {
        EXPECT_TRUE(entry.memoryWasShort) << entry.appName;
    }
}

// Two marks keep the state from flapping: a share of 0.12 prolongs a running shortage but cannot
// start one.
TEST_F(AppMonitorMemoryTest, ItStopsWhenMemoryIsClearlyEnoughAgainNotBefore) {
    at(600);
    pressure.setReading(scarce);
    at(615);
    workspace.end(editor);
    // One quit brought memory between the marks: still short, so the next one goes.
    pressure.setReading(between);
    at(645);
    EXPECT_EQ(monitor->memoryState(), MemoryState::shortage);
    EXPECT_EQ(quitRequests(), (std::vector<int>{0, 1, 1, 0, 0, 0}));
    workspace.end(notes);
    pressure.setReading(calm);
    at(700);
    // The last tick before 700 is at 690, and it has read the calm value. The Viewer is spared
    // from here on.
    EXPECT_EQ(monitor->memoryState(), MemoryState::enough);
    at(1200);
    EXPECT_EQ(quitRequests(), (std::vector<int>{0, 1, 1, 0, 0, 0}));

    // Coming back between the marks from enough does not make it short again.
    pressure.setReading(between);
    at(1500);
    EXPECT_EQ(monitor->memoryState(), MemoryState::enough);
    EXPECT_EQ(viewer->terminateRequests(), 0);
    // The Viewer's own minutes still count as ever.
    at(3600);
    EXPECT_EQ(viewer->terminateRequests(), 1);
    // The newest entry is at the front of the log, so this is the Viewer's quit by its own 60
    // minutes and not the earlier Notes entry.
    EXPECT_FALSE(log->log().entries.front().memoryWasShort);
}

TEST_F(AppMonitorMemoryTest, AnAppThatHasNotAnsweredItsQuitIsNotAskedAgain) {
    at(600);
    pressure.setReading(scarce);
    at(615);
    // The Editor stays open (it asks about unsaved work): its check says so, and the next
    // app is asked instead of it.
    at(645);
    // The oldest entry is at the back, here the Editor's. It was asked at 615 and checked at 635,
    // so the tick at 645 is free to ask Notes.
    EXPECT_EQ(log->log().entries.back().outcome, RizuOutcome::failed(RizuFailure::stillRunning));
    EXPECT_TRUE(monitor->awaitsAnswer("org.x.Editor"));
    EXPECT_EQ(quitRequests(), (std::vector<int>{0, 1, 1, 0, 0, 0}));
    at(1800);
    // The shortage lasts through all these ticks, yet the unanswered Editor keeps its single
    // request.
    EXPECT_EQ(editor->terminateRequests(), 1);
}

// The floor is 300 seconds. The shortage is already known at 299, so it is the idle time alone
// that holds the request back until the tick at 300.
TEST_F(AppMonitorMemoryTest, AppsUnusedLessThanTheFloorAreLeftAlone) {
    pressure.setReading(scarce);
    at(299);
    EXPECT_EQ(quitRequests(), (std::vector<int>{0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(monitor->memoryState(), MemoryState::shortage);
    at(300);
    EXPECT_EQ(quitRequests(), (std::vector<int>{0, 1, 0, 0, 0, 0}));
}

// Runs the three obstacles one after the other under a lasting shortage. Every stretch is past the
// 300-second floor and ends before the 60-minute rules are due, so any request would have to come
// from the shortage.
TEST_F(AppMonitorMemoryTest, NothingIsQuitSoonerWithTheSwitchOffTidyingOffOrPaused) {
    preferences->setQuitsSoonerWhenMemoryIsShort(false);
    pressure.setReading(scarce);
    at(900);
    // The state is still kept up to date with the switch off; only the quitting is suppressed.
    EXPECT_EQ(monitor->memoryState(), MemoryState::shortage);
    preferences->setQuitsSoonerWhenMemoryIsShort(true);
    preferences->setEnabled(false);
    at(1200);
    preferences->setEnabled(true);
    // Set at 1200, the pause lasts until 3000, well past the check at 1500.
    preferences->setPausedUntil(clock.now() + 1800);
    at(1500);
    EXPECT_EQ(quitRequests(), (std::vector<int>{0, 0, 0, 0, 0, 0}));
}

TEST_F(AppMonitorMemoryTest, UnreadableMemoryIsUnknownAndNeverShort) {
    // An empty reading holds no figures at all. It must not be taken for zero available memory,
    // which would set off quits.
    pressure.setReading(MemoryReading{});
    at(1200);
    EXPECT_EQ(monitor->memoryState(), MemoryState::unknown);
    EXPECT_EQ(quitRequests(), (std::vector<int>{0, 0, 0, 0, 0, 0}));
}

// Time stands still here: running the posted work alone must lead to the request.
TEST_F(AppMonitorMemoryTest, ARiseReportedBetweenTicksIsAnsweredBeforeTheNextTick) {
    at(600);
    QSignalSpy changed(monitor.get(), &AppMonitor::memoryChanged);
    pressure.raise(scarce);
    pressure.raise(scarce);
    // Counted after both raises, so the one further read shows that the two reports were merged
    // into a single look.
    const int readsBefore = pressure.readCount();
    scheduler.runPosted();
    EXPECT_EQ(pressure.readCount(), readsBefore + 1);
    EXPECT_EQ(clock.now(), start + 600);
    EXPECT_EQ(quitRequests(), (std::vector<int>{0, 1, 0, 0, 0, 0}));
    EXPECT_GE(changed.count(), 1);
}

TEST_F(AppMonitorMemoryTest, LoweredThresholdsMakeACalmReadingShort) {
    at(600);
    MemoryThresholds lowered;
    // The calm share of 0.5 is below 0.6, so it now counts as short. Leaving stays above entering
    // to keep a gap between the marks.
    lowered.availableShareEnter = 0.6;
    lowered.availableShareLeave = 0.7;
    monitor->setMemoryThresholds(lowered);
    // Setting the thresholds judges the memory again at once, with no tick in between; the quit
    // itself follows at 615.
    EXPECT_EQ(monitor->memoryState(), MemoryState::shortage);
    at(615);
    EXPECT_EQ(editor->terminateRequests(), 1);
}

} // namespace
} // namespace lullwick
