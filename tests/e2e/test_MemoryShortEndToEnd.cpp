// SPDX-License-Identifier: GPL-3.0-or-later
#include "../audio/PulseServer.h"
#include "TestDesktop.h"
#include "Wait.h"
#include "core/AppRuleStoredForm.h"
#include "core/OtherAppsRuleStoredForm.h"
#include "core/RizuLogStoredForm.h"
#include "monitor/audio/PulseAudioActivity.h"
#include "monitor/defaults/QSettingsDefaultsStore.h"
#include "monitor/engine/AppMonitor.h"
#include "monitor/engine/Preferences.h"
#include "monitor/engine/RizuLogStore.h"
#include "monitor/memory/KernelMemoryPressure.h"
#include "monitor/testing/VirtualScheduler.h"
#include "monitor/workspace/catalog/DesktopEntryCatalog.h"
#include "monitor/workspace/x11/X11Workspace.h"
#include "ui/menu/MenuContent.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace lullwick {
namespace {

using namespace std::chrono_literals;
using test::ChildProcess;
using test::TestDesktop;
using test::waitUntil;
using Action = AppRule::Action;

// On a private desktop with a private sound server: three idle programs ruled "quit after 60
// min", of 72, 48 and 24 MiB; one ruled "hide"; one in front; a terminal playing sound. Memory
// is read live from the kernel's files, with thresholds lowered so that the calm reading of
// the test machine counts as short: no memory is used up.
class MemoryShortEndToEnd : public ::testing::Test {
protected:
    // Skipping or a failed ASSERT_* here keeps the test body from running, so the body may use
    // `desktop` without a null check. The kernel check comes first, so a skipped run starts
    // neither the sound server nor the desktop.
    void SetUp() override {
        if (!QFile::exists(QStringLiteral("/proc/pressure/memory"))) {
            GTEST_SKIP() << "this kernel offers no pressure stall information";
        }
        test::ensureCoreApplication();
        ASSERT_TRUE(server.start());
        desktop = std::make_unique<TestDesktop>();
        ASSERT_TRUE(desktop->isUp());
    }

    // Returns XCB_NONE when no window came in time. The failure is recorded with EXPECT_TRUE
    // because ASSERT_* needs a function that returns void, so the caller carries on after it.
    xcb_window_t start(ChildProcess& program) {
        std::vector<xcb_window_t> windows;
        EXPECT_TRUE(desktop->waitForClients(program, 1, &windows));
        return windows.empty() ? XCB_NONE : windows.front();
    }

    // Searches the workspace's current list on each call and passes over apps that are not
    // regular. The answer is null when no entry matches, which the waits below use to tell that an
    // app is not listed yet.
    RunningApplicationPtr instance(const QString& id) const {
        for (const RunningApplicationPtr& app : workspace->runningApplications()) {
            if (app->isRegular() && app->bundleIdentifier() == id) {
                return app;
            }
        }
        return nullptr;
    }

    test::PulseServer server;
    std::unique_ptr<TestDesktop> desktop;
    QTemporaryDir folder;
    QTemporaryDir applications;
    // Members are destroyed in reverse order. The workspace holds the raw connection and refers to
    // the catalog, so it must stay declared after both.
    std::unique_ptr<DesktopEntryCatalog> catalog;
    test::XcbConnection connection;
    std::unique_ptr<X11Workspace> workspace;
};

TEST_F(MemoryShortEndToEnd, TheIdleQuitRuledProgramsAreAskedBiggestFirstOneAtATimeAndNoOther) {
    // Started in the order 48, 72, 24 MiB, and ruled in that order too, so neither start order nor
    // rule order can produce the expected Big, Middle, Small.
    ChildProcess& middle =
        desktop->launchFixture({"--app-id", "org.example.Middle", "--memory", "48"});
    start(middle);
    ChildProcess& big = desktop->launchFixture({"--app-id", "org.example.Big", "--memory", "72"});
    start(big);
    ChildProcess& small =
        desktop->launchFixture({"--app-id", "org.example.Small", "--memory", "24"});
    start(small);
    // At 96 MiB this is bigger than the three programs that are to quit, and the front one is
    // bigger still at 128. Choosing by size alone, without regard to action or focus, would pick
    // one of these two first.
    ChildProcess& hidden =
        desktop->launchFixture({"--app-id", "org.example.Hide", "--memory", "96"});
    const xcb_window_t hiddenWindow = start(hidden);
    // Ruled "quit" like the idle three, so its sound is what sets it apart from them.
    ChildProcess& sounding = desktop->launch({"xterm", "-e", test::audioClient(), "playback"});
    start(sounding);
    ChildProcess& front =
        desktop->launchFixture({"--app-id", "org.example.Front", "--memory", "128"});
    const xcb_window_t frontWindow = start(front);
    desktop->activate(frontWindow);
    ASSERT_TRUE(desktop->waitForActive(frontWindow));

    catalog = std::make_unique<DesktopEntryCatalog>(QStringList{applications.path()});
    connection = desktop->connect();
    ASSERT_TRUE(connection);
    workspace = std::make_unique<X11Workspace>(connection.get(), 0, *catalog,
                                               QStringLiteral("app.lullwick.Lullwick"));
    const std::vector<QString> ids = {"org.example.Middle", "org.example.Big", "org.example.Small",
                                      "org.example.Hide",   "XTerm",           "org.example.Front"};
    // All six must be listed before the monitor is built and virtual time moves; an app that
    // turned up later would have a shorter idle time than the others.
    for (const QString& id : ids) {
        ASSERT_TRUE(waitUntil([&] { return instance(id) != nullptr; },
                              "the workspace lists " + id.toStdString()));
    }

    const QString file = folder.filePath("Lullwick.conf");
    {
        // The block destroys this store before `store` opens the same file, so the rules are in
        // place when Preferences reads them.
        QSettingsDefaultsStore seed(file);
        // The test advances 285 + 15 + 15 + 15 + 30 + 600 = 960 s, 16 minutes in all. No 60 minute
        // rule comes due by itself in that time, so each logged request must come from the memory
        // shortage.
        seed.setObject("rules", QByteArray::fromStdString(StoredForm<std::vector<AppRule>>::encode(
                                    {AppRule("org.example.Middle", "Middle", Action::quit, 60),
                                     AppRule("org.example.Big", "Big", Action::quit, 60),
                                     AppRule("org.example.Small", "Small", Action::quit, 60),
                                     AppRule("org.example.Hide", "Hide", Action::hide, 60),
                                     AppRule("XTerm", "Terminal", Action::quit, 60),
                                     AppRule("org.example.Front", "Front", Action::quit, 60)})));
        seed.setBool("defaultRulesAdded", true);
        seed.setBool("quitsSoonerWhenMemoryIsShort", true);
    }

    // The monitor is handed references and raw pointers to the objects declared before it. It
    // comes last so that it is destroyed first, while they still exist.
    VirtualClock clock;
    VirtualScheduler scheduler(clock);
    QSettingsDefaultsStore store(file);
    Preferences preferences(store, [] { return std::vector<AppRule>{}; });
    RizuLogStore log(store, clock);
    PulseAudioActivity audio;
    KernelMemoryPressure memory;
    AppMonitor monitor(preferences, log, *workspace, clock, scheduler, &audio);
    monitor.watchMemory(&memory);
    // This waits in real time while the virtual clock stands still, so it adds nothing to the idle
    // times. If the clock moved before the tone was heard, the terminal would count as one more
    // idle app to quit.
    ASSERT_TRUE(waitUntil([&] { return monitor.audioUse("XTerm").playing; },
                          "the terminal's tone to be heard", 15s));
    // The machine is calm: with the usual thresholds memory is not short.
    ASSERT_NE(monitor.memoryState(), MemoryState::unknown);

    // Any pressure at all, even none, counts; available memory does not.
    MemoryThresholds lowered;
    lowered.someAvg10Enter = 0;
    lowered.someAvg60Enter = 0;
    // A pressure average cannot fall below 0, so the shortage does not end by itself while the
    // test runs; the check after the last long advance relies on that.
    lowered.someAvg10Leave = 0;
    lowered.availableShareEnter = 0;
    lowered.availableShareLeave = 0;
    monitor.setMemoryThresholds(lowered);
    // No virtual time passes between the two calls, so the new thresholds have to take effect at
    // once and not at the next tick.
    ASSERT_EQ(monitor.memoryState(), MemoryState::shortage);

    // The instances are fetched while the programs still run, because `quits` later asks these
    // same objects whether they have ended, without looking them up again.
    const RunningApplicationPtr bigApp = instance("org.example.Big");
    const RunningApplicationPtr middleApp = instance("org.example.Middle");
    const RunningApplicationPtr smallApp = instance("org.example.Small");
    // Lets the real program catch up with the virtual clock: its windows go, the workspace notices
    // the end, then queued events are delivered. Without these waits the check 20 s after the
    // request could run too early and find the program still there.
    const auto quits = [&](ChildProcess& program, const RunningApplicationPtr& app,
                           const char* name) {
        EXPECT_TRUE(desktop->waitForNoClients(program)) << name;
        EXPECT_TRUE(waitUntil([&] { return app->isTerminated(); },
                              std::string("the workspace to see ") + name + " end"));
        test::processEvents();
    };

    // Unused 4 min 45 s: below the floor, nothing yet.
    scheduler.advance(285);
    EXPECT_TRUE(log.log().entries.empty());
    // At 5 min the biggest goes first, alone.
    scheduler.advance(15);
    ASSERT_EQ(log.log().entries.size(), 1U);
    // The newest entry stands first in the log, so `front()` is the request just made.
    EXPECT_EQ(log.log().entries.front().bundleIdentifier, "org.example.Big");
    quits(big, bigApp, "Big");
    // Its check is due 20 s after the request: the tick before it asks no one.
    scheduler.advance(15);
    EXPECT_EQ(log.log().entries.size(), 1U);
    scheduler.advance(15);
    ASSERT_EQ(log.log().entries.size(), 2U);
    EXPECT_EQ(log.log().entries.front().bundleIdentifier, "org.example.Middle");
    quits(middle, middleApp, "Middle");
    // Middle was asked at 330 s, so its check is due at 350 s. This step covers 345 s, which is
    // too early for another request, and 360 s, when Small is asked.
    scheduler.advance(30);
    ASSERT_EQ(log.log().entries.size(), 3U);
    EXPECT_EQ(log.log().entries.front().bundleIdentifier, "org.example.Small");
    quits(small, smallApp, "Small");

    // Nothing else, however long memory stays short.
    scheduler.advance(600);
    EXPECT_EQ(log.log().entries.size(), 3U);
    EXPECT_EQ(monitor.memoryState(), MemoryState::shortage);
    EXPECT_EQ(MenuContent::statusLine(preferences, monitor, WorkspaceSight::complete),
              QStringLiteral("Memory is short · asked 3 idle apps to quit"));
    EXPECT_EQ(monitor.lastAction(), QStringLiteral("Memory is short: asked Small to quit"));
    EXPECT_EQ(desktop->activeWindow(), frontWindow);
    // `false` waits for the state to be absent: the shortage must not hide an app ruled "hide"
    // before its 60 minutes either.
    EXPECT_TRUE(desktop->waitForState(hiddenWindow, "_NET_WM_STATE_HIDDEN", false));
    EXPECT_FALSE(instance("org.example.Hide")->isHidden());
    for (const char* kept : {"org.example.Hide", "XTerm", "org.example.Front"}) {
        const RunningApplicationPtr app = instance(QString::fromUtf8(kept));
        ASSERT_TRUE(app) << kept;
        EXPECT_FALSE(app->isTerminated()) << kept;
    }

    // What the settings file holds: each entry says why, and the total counts them.
    QSettingsDefaultsStore reread(file);
    const auto stored =
        StoredForm<RizuLog>::decode(reread.object("rizuLog").toByteArray().toStdString());
    ASSERT_TRUE(stored.ok());
    std::uint64_t total = 0;
    for (const RizuLogEntry& entry : stored.value().entries) {
        EXPECT_TRUE(entry.memoryWasShort) << entry.appName;
        EXPECT_EQ(entry.outcome, RizuOutcome::quit()) << entry.appName;
        // The size is optional, so it must be present before it is read here and in the
        // comparisons after the loop.
        ASSERT_TRUE(entry.memoryBytes) << entry.appName;
        total += *entry.memoryBytes;
    }
    const auto& entries = stored.value().entries;
    // Newest first: index 2 is Big, 1 is Middle and 0 is Small.
    EXPECT_GT(*entries[2].memoryBytes, *entries[1].memoryBytes);
    EXPECT_GT(*entries[1].memoryBytes, *entries[0].memoryBytes);
    EXPECT_EQ(stored.value().freed.apps, 3);
    // The sum is built from the recorded sizes, not from 72 + 48 + 24 MiB, so memory the programs
    // use beyond those amounts does not upset the comparison.
    EXPECT_EQ(stored.value().freed.bytes, total);

    // With the usual thresholds the calm machine's reading leaves short at once.
    monitor.setMemoryThresholds(MemoryThresholds{});
    EXPECT_EQ(monitor.memoryState(), MemoryState::enough);
}

} // namespace
} // namespace lullwick
