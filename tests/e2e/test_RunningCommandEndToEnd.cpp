// SPDX-License-Identifier: GPL-3.0-or-later
// A real terminal with a real command in its foreground, on a private desktop: the engine with
// the /proc reader leaves it alone while the command runs and quits it after its minutes.
#include "TestDesktop.h"
#include "Wait.h"
#include "core/AppRuleStoredForm.h"
#include "monitor/defaults/QSettingsDefaultsStore.h"
#include "monitor/engine/AppMonitor.h"
#include "monitor/engine/Preferences.h"
#include "monitor/engine/RizuLogStore.h"
#include "monitor/testing/VirtualScheduler.h"
#include "monitor/workspace/catalog/DesktopEntryCatalog.h"
#include "monitor/workspace/process/ProcTerminalJobs.h"
#include "monitor/workspace/process/ProcessReader.h"
#include "monitor/workspace/x11/X11Workspace.h"

#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <signal.h>
#include <string>
#include <vector>

namespace lullwick {
namespace {

using test::ChildProcess;
using test::TestDesktop;
using test::waitUntil;
using Action = AppRule::Action;

std::string commandName(qint32 pid) {
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

std::string commandLine(qint32 pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/cmdline");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    for (char& c : text) {
        c = c == '\0' ? ' ' : c;
    }
    return text;
}

/// The descendant of `root` whose command line starts with `start`; 0 when there is none.
qint32 descendant(qint32 root, const std::string& start) {
    std::vector<qint32> work{root};
    while (!work.empty()) {
        const qint32 pid = work.back();
        work.pop_back();
        if (pid != root && commandLine(pid).rfind(start, 0) == 0) {
            return pid;
        }
        for (qint32 child : ProcessReader::childProcessIdentifiers(pid)) {
            work.push_back(child);
        }
    }
    return 0;
}

TEST(RunningCommandEndToEnd, ATerminalRunningSleepIsLeftAloneUntilTheCommandEnds) {
    test::ensureCoreApplication();
    TestDesktop desktop;
    ASSERT_TRUE(desktop.isUp());

    // The shell puts `sleep 1000` in the terminal's foreground as a job of its own; when it
    // ends, the shell becomes `sleep 2000` and the terminal is idle with nothing running.
    ChildProcess& xterm =
        desktop.launch({"xterm", "-e", "sh", "-c", "set -m; sleep 1000; exec sleep 2000"});
    std::vector<xcb_window_t> windows;
    ASSERT_TRUE(desktop.waitForClients(xterm, 1, &windows));
    ChildProcess& front = desktop.launchFixture({"--app-id", "org.example.Front"});
    std::vector<xcb_window_t> frontWindows;
    ASSERT_TRUE(desktop.waitForClients(front, 1, &frontWindows));
    desktop.activate(frontWindows.front());
    ASSERT_TRUE(desktop.waitForActive(frontWindows.front()));

    QTemporaryDir applications;
    DesktopEntryCatalog catalog(QStringList{applications.path()});
    test::XcbConnection connection = desktop.connect();
    ASSERT_TRUE(connection);
    X11Workspace workspace(connection.get(), 0, catalog, QStringLiteral("app.lullwick.Lullwick"));
    const auto terminal = [&]() -> RunningApplicationPtr {
        for (const RunningApplicationPtr& app : workspace.runningApplications()) {
            if (app->isRegular() && app->bundleIdentifier() == QStringLiteral("XTerm")) {
                return app;
            }
        }
        return nullptr;
    };
    ASSERT_TRUE(waitUntil([&] { return terminal() != nullptr; }, "the workspace lists XTerm"));
    const qint32 xtermPid = terminal()->processIdentifier();
    ASSERT_EQ(xtermPid, xterm.pid());

    const ProcTerminalJobs jobs;
    ASSERT_TRUE(waitUntil([&] { return jobs.runsCommand({xtermPid}); },
                          "sleep 1000 runs in the terminal's foreground"));
    const qint32 job = descendant(xtermPid, "sleep 1000");
    ASSERT_GT(job, 0);
    ASSERT_EQ(commandName(job), "sleep");

    QTemporaryDir folder;
    const QString file = folder.filePath("Lullwick.conf");
    {
        QSettingsDefaultsStore store(file);
        store.setObject("rules", QByteArray::fromStdString(StoredForm<std::vector<AppRule>>::encode(
                                     {AppRule("XTerm", "XTerm", Action::quit, 1)})));
        store.setBool("defaultRulesAdded", true);
    }
    VirtualClock clock;
    VirtualScheduler scheduler(clock);
    QSettingsDefaultsStore store(file);
    Preferences preferences(store, [] { return std::vector<AppRule>{}; });
    RizuLogStore log(store, clock);
    AppMonitor monitor(preferences, log, workspace, clock, scheduler);
    monitor.setTerminalJobs(&jobs);

    // Ten minutes unused with the command running: nothing is asked, nothing is logged.
    scheduler.advance(600);
    test::processEvents();
    EXPECT_TRUE(log.log().entries.empty());
    EXPECT_TRUE(monitor.isRunningCommand("XTerm"));
    EXPECT_TRUE(xterm.isRunning());
    EXPECT_EQ(::kill(job, 0), 0) << "the job still runs";

    // The job ends; the terminal's minute counts from the tick that sees it.
    ASSERT_EQ(::kill(job, SIGTERM), 0);
    ASSERT_TRUE(waitUntil([&] { return !jobs.runsCommand({xtermPid}); },
                          "the shell is back in the terminal's foreground"));
    scheduler.advance(15);
    EXPECT_FALSE(monitor.isRunningCommand("XTerm"));
    scheduler.advance(45);
    EXPECT_TRUE(log.log().entries.empty());
    EXPECT_TRUE(xterm.isRunning());
    scheduler.advance(15);
    ASSERT_EQ(log.log().entries.size(), 1U);
    EXPECT_TRUE(desktop.waitForNoClients(xterm));
    EXPECT_TRUE(waitUntil([&] { return log.log().entries.front().outcome == RizuOutcome::quit(); },
                          "the quit is credited"));
}

} // namespace
} // namespace lullwick
