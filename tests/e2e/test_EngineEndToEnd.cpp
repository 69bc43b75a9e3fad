// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestDesktop.h"
#include "Wait.h"
#include "core/AppRuleStoredForm.h"
#include "core/RizuLogStoredForm.h"
#include "monitor/defaults/QSettingsDefaultsStore.h"
#include "monitor/engine/AppMonitor.h"
#include "monitor/engine/Preferences.h"
#include "monitor/engine/RizuLogStore.h"
#include "monitor/testing/VirtualScheduler.h"
#include "monitor/workspace/catalog/DesktopEntryCatalog.h"
#include "monitor/workspace/x11/X11Workspace.h"

#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace lullwick {
namespace {

using test::ChildProcess;
using test::TestDesktop;
using test::waitUntil;
using Action = AppRule::Action;

class EngineEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        test::ensureCoreApplication();
        desktop = std::make_unique<TestDesktop>();
        ASSERT_TRUE(desktop->isUp());
    }

    // Starts a program and waits until the window manager manages its window.
    xcb_window_t start(ChildProcess& program) {
        std::vector<xcb_window_t> windows;
        EXPECT_TRUE(desktop->waitForClients(program, 1, &windows));
        return windows.empty() ? XCB_NONE : windows.front();
    }

    bool listed(const QString& id) {
        const auto apps = workspace->runningApplications();
        return std::any_of(apps.begin(), apps.end(), [&](const RunningApplicationPtr& app) {
            return app->isRegular() && app->bundleIdentifier() == id;
        });
    }

    std::unique_ptr<TestDesktop> desktop;
    QTemporaryDir folder;
    QTemporaryDir applications;
    std::unique_ptr<DesktopEntryCatalog> catalog;
    test::XcbConnection connection;
    std::unique_ptr<X11Workspace> workspace;
};

TEST_F(EngineEndToEnd, HidesAndQuitsRealProgramsAndLogsTheCheckedOutcomes) {
    // Each program is started once the one before it has its window: the workspace lists apps
    // in the order they appeared, and that is the order in which the due ones are acted on.
    ChildProcess& hideFixture = desktop->launchFixture({"--app-id", "org.example.Hide"});
    const xcb_window_t hideWindow = start(hideFixture);
    ChildProcess& quitFixture =
        desktop->launchFixture({"--app-id", "org.example.Quit", "--memory", "16"});
    start(quitFixture);
    ChildProcess& xlogo = desktop->launch({"xlogo"});
    const xcb_window_t xlogoWindow = start(xlogo);
    ChildProcess& xterm = desktop->launch({"xterm", "-e", "sleep", "600"});
    start(xterm);
    // A program in front, which is never touched.
    ChildProcess& front = desktop->launchFixture({"--app-id", "org.example.Front"});
    const xcb_window_t frontWindow = start(front);
    desktop->activate(frontWindow);
    ASSERT_TRUE(desktop->waitForActive(frontWindow));

    catalog = std::make_unique<DesktopEntryCatalog>(QStringList{applications.path()});
    connection = desktop->connect();
    ASSERT_TRUE(connection);
    workspace = std::make_unique<X11Workspace>(connection.get(), 0, *catalog,
                                               QStringLiteral("app.lullwick.Lullwick"));
    for (const char* id :
         {"org.example.Hide", "org.example.Quit", "XLogo", "XTerm", "org.example.Front"}) {
        ASSERT_TRUE(waitUntil([&] { return listed(QString::fromUtf8(id)); },
                              std::string("the workspace lists ") + id));
    }

    const QString file = folder.filePath("Lullwick.conf");
    const std::vector<AppRule> rules{AppRule("org.example.Hide", "Hide Me", Action::hide, 1),
                                     AppRule("org.example.Quit", "Quit Me", Action::quit, 1),
                                     AppRule("XLogo", "X Logo", Action::hide, 1),
                                     AppRule("XTerm", "X Terminal", Action::quit, 1),
                                     AppRule("org.example.Front", "Front", Action::quit, 1)};
    {
        QSettingsDefaultsStore store(file);
        store.setObject("rules",
                        QByteArray::fromStdString(StoredForm<std::vector<AppRule>>::encode(rules)));
        store.setBool("defaultRulesAdded", true);
    }

    VirtualClock clock;
    VirtualScheduler scheduler(clock);
    QSettingsDefaultsStore store(file);
    Preferences preferences(store, [] { return std::vector<AppRule>{}; });
    RizuLogStore log(store, clock);
    AppMonitor monitor(preferences, log, *workspace, clock, scheduler);

    // The instances the requests go to, kept to see them take effect as the checks see them.
    std::vector<RunningApplicationPtr> hideInstances;
    std::vector<RunningApplicationPtr> quitInstances;
    for (const RunningApplicationPtr& app : workspace->runningApplications()) {
        const auto id = app->bundleIdentifier();
        if (id == QStringLiteral("org.example.Hide") || id == QStringLiteral("XLogo")) {
            hideInstances.push_back(app);
        } else if (id == QStringLiteral("org.example.Quit") || id == QStringLiteral("XTerm")) {
            quitInstances.push_back(app);
        }
    }
    ASSERT_GE(hideInstances.size(), 2U);
    ASSERT_GE(quitInstances.size(), 2U);

    // A minute of virtual idle time: every app but the front one is due.
    scheduler.advance(60);
    EXPECT_EQ(log.log().entries.size(), 4U);

    EXPECT_TRUE(desktop->waitForState(hideWindow, "_NET_WM_STATE_HIDDEN"));
    EXPECT_TRUE(desktop->waitForState(xlogoWindow, "_NET_WM_STATE_HIDDEN"));
    EXPECT_TRUE(desktop->waitForNoClients(quitFixture));
    EXPECT_TRUE(desktop->waitForNoClients(xterm));
    // The window manager's state is not yet the workspace's: wait for what the checks read.
    EXPECT_TRUE(waitUntil(
        [&] {
            return std::all_of(hideInstances.begin(), hideInstances.end(),
                               [](const RunningApplicationPtr& app) { return app->isHidden(); });
        },
        "the workspace to report the hidden programs hidden"));
    // The check sees a quit when the instance has terminated, which the workspace learns from
    // the process itself; its window may have gone well before.
    EXPECT_TRUE(waitUntil(
        [&] {
            return std::all_of(
                quitInstances.begin(), quitInstances.end(),
                [](const RunningApplicationPtr& app) { return app->isTerminated(); });
        },
        "the workspace to report the quit programs' instances terminated"));
    EXPECT_FALSE(listed("org.example.Quit") || listed("XTerm"));
    test::processEvents();

    // The checks run on virtual time once the requests had their effect.
    scheduler.advance(20);
    EXPECT_EQ(scheduler.waitingCount(), 0U);
    EXPECT_EQ(desktop->activeWindow(), frontWindow);
    EXPECT_TRUE(listed("org.example.Front"));

    // What the settings file holds after the run.
    QSettingsDefaultsStore reread(file);
    const auto stored =
        StoredForm<RizuLog>::decode(reread.object("rizuLog").toByteArray().toStdString());
    ASSERT_TRUE(stored.ok());
    std::map<std::string, RizuLogEntry> byApp;
    for (const RizuLogEntry& entry : stored.value().entries) {
        byApp.emplace(entry.bundleIdentifier, entry);
    }
    ASSERT_EQ(byApp.size(), 4U);
    EXPECT_EQ(byApp.at("org.example.Hide").outcome, RizuOutcome::hidden());
    EXPECT_EQ(byApp.at("XLogo").outcome, RizuOutcome::hidden());
    EXPECT_EQ(byApp.at("org.example.Quit").outcome, RizuOutcome::quit());
    EXPECT_EQ(byApp.at("XTerm").outcome, RizuOutcome::quit());
    EXPECT_EQ(byApp.at("XTerm").appName, "X Terminal");
    const auto quitMemory = byApp.at("org.example.Quit").memoryBytes;
    const auto xtermMemory = byApp.at("XTerm").memoryBytes;
    ASSERT_TRUE(quitMemory);
    ASSERT_TRUE(xtermMemory);
    EXPECT_GE(*quitMemory, 16U << 20);
    EXPECT_EQ(stored.value().freed.apps, 2);
    EXPECT_EQ(stored.value().freed.bytes, *quitMemory + *xtermMemory);
    EXPECT_EQ(monitor.lastAction(), QStringLiteral("Asked X Terminal to quit"));
}

} // namespace
} // namespace lullwick
