// SPDX-License-Identifier: GPL-3.0-or-later
// A program that asks "Save changes?" when asked to quit, on a private X11 desktop: while the
// question is open Lullwick waits for the answer, with one log entry however long it waits.
#include "TestDesktop.h"
#include "Wait.h"
#include "core/AppRuleStoredForm.h"
#include "monitor/defaults/QSettingsDefaultsStore.h"
#include "monitor/engine/AppMonitor.h"
#include "monitor/engine/Preferences.h"
#include "monitor/engine/RizuLogStore.h"
#include "monitor/testing/VirtualScheduler.h"
#include "monitor/workspace/catalog/DesktopEntryCatalog.h"
#include "monitor/workspace/x11/X11Workspace.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace lullwick {
namespace {

using test::ChildProcess;
using test::TestDesktop;
using test::waitUntil;
using Action = AppRule::Action;

// Counts over the output collected so far, so a later call includes earlier lines. `rfind(prefix,
// 0)` can match only at position 0: a line with the prefix further in is not counted.
std::size_t linesStarting(ChildProcess& program, const std::string& prefix) {
    std::istringstream lines(program.output());
    std::size_t count = 0;
    for (std::string line; std::getline(lines, line);) {
        count += line.rfind(prefix, 0) == 0 ? 1 : 0;
    }
    return count;
}

// Two clocks run here. `waitUntil` lets the real program and desktop catch up while virtual time
// stands still, and `advance` then moves the engine's time. Each wait must come before the advance
// that depends on what it saw.
TEST(UnansweredQuitEndToEnd, AnAppAskingAboutUnsavedWorkIsWaitedForWithOneEntry) {
    test::ensureCoreApplication();
    TestDesktop desktop;
    ASSERT_TRUE(desktop.isUp());
    ChildProcess& careful =
        desktop.launchFixture({"--app-id", "org.example.Careful", "--ask-on-close"});
    ASSERT_TRUE(desktop.waitForClients(careful, 1));
    ChildProcess& front = desktop.launchFixture({"--app-id", "org.example.Front"});
    std::vector<xcb_window_t> frontWindows;
    ASSERT_TRUE(desktop.waitForClients(front, 1, &frontWindows));
    // With another app in front from the start, Careful is already idle when the monitor is built,
    // and its one minute can count from there.
    desktop.activate(frontWindows.front());
    ASSERT_TRUE(desktop.waitForActive(frontWindows.front()));

    QTemporaryDir applications;
    DesktopEntryCatalog catalog(QStringList{applications.path()});
    test::XcbConnection connection = desktop.connect();
    ASSERT_TRUE(connection);
    X11Workspace workspace(connection.get(), 0, catalog, QStringLiteral("app.lullwick.Lullwick"));
    // Looks the app up afresh each time and may return null, so the waits below test the pointer
    // before they use it.
    const auto instance = [&]() -> RunningApplicationPtr {
        for (const RunningApplicationPtr& app : workspace.runningApplications()) {
            if (app->isRegular() &&
                app->bundleIdentifier() == QStringLiteral("org.example.Careful")) {
                return app;
            }
        }
        return nullptr;
    };
    ASSERT_TRUE(waitUntil([&] { return instance() != nullptr; }, "the workspace lists the app"));

    QTemporaryDir folder;
    const QString file = folder.filePath("Lullwick.conf");
    {
        QSettingsDefaultsStore store(file);
        store.setObject("rules",
                        QByteArray::fromStdString(StoredForm<std::vector<AppRule>>::encode(
                            {AppRule("org.example.Careful", "Careful", Action::quit, 1)})));
        store.setBool("defaultRulesAdded", true);
    }
    VirtualClock clock;
    VirtualScheduler scheduler(clock);
    QSettingsDefaultsStore store(file);
    Preferences preferences(store, [] { return std::vector<AppRule>{}; });
    RizuLogStore log(store, clock);
    // Built without a sound source and with no memory to watch, so the rule's own minute is what
    // makes the app due.
    AppMonitor monitor(preferences, log, workspace, clock, scheduler);

    // The entry is there as soon as the request is made; its outcome is settled by a later check,
    // which runs during the ten minutes below.
    scheduler.advance(60);
    ASSERT_EQ(log.log().entries.size(), 1U);
    ASSERT_TRUE(waitUntil([&] { return careful.hasOutputLine("asked "); },
                          "the app asks whether to save its changes"));
    ASSERT_TRUE(waitUntil([&] { return instance() && instance()->isAnsweringQuit(); },
                          "the workspace sees the question"));
    // The question may have taken the focus; the person goes back to the other app.
    desktop.activate(frontWindows.front());
    // An app in front is left alone anyway. If Careful kept the focus, the quiet ten minutes below
    // would prove nothing about the open question.
    ASSERT_TRUE(waitUntil([&] { return instance() && !instance()->isActive(); },
                          "the other app in front again"));

    // Ten minutes with the question open: one entry, one request, and Lullwick says it waits.
    scheduler.advance(600);
    test::processEvents();
    ASSERT_EQ(log.log().entries.size(), 1U);
    EXPECT_EQ(log.log().entries.front().outcome, RizuOutcome::failed(RizuFailure::stillRunning));
    EXPECT_EQ(linesStarting(careful, "close-requested "), 1U);
    EXPECT_TRUE(monitor.isAwaitingAnswer("org.example.Careful"));
    EXPECT_EQ(monitor.lastAction(), QStringLiteral("Waiting for Careful to answer"));

    // The person cancels; a full minute later it is asked again, and that is logged.
    ASSERT_TRUE(careful.send("cancel"));
    // The app must still be listed: one that had quit instead of cancelling would not pass this
    // wait.
    ASSERT_TRUE(waitUntil([&] { return instance() && !instance()->isAnsweringQuit(); },
                          "the workspace sees the question gone"));
    // One 15 s step, to 675 s of virtual time, is enough both to end the waiting and to send the
    // next request, as the app has been out of the front for far more than its minute.
    scheduler.advance(15);
    EXPECT_FALSE(monitor.isAwaitingAnswer("org.example.Careful"));
    // The request reaches the program in real time, hence a wait and not a direct check. The count
    // is 2 because the first request's line is still in the output.
    EXPECT_TRUE(waitUntil([&] { return linesStarting(careful, "close-requested ") == 2; },
                          "the second request"));
    EXPECT_EQ(log.log().entries.size(), 2U);
}

} // namespace
} // namespace lullwick
