// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestSway.h"
#include "Wait.h"
#include "core/AppRuleStoredForm.h"
#include "core/RizuLogStoredForm.h"
#include "monitor/defaults/QSettingsDefaultsStore.h"
#include "monitor/engine/AppMonitor.h"
#include "monitor/engine/Preferences.h"
#include "monitor/engine/RizuLogStore.h"
#include "monitor/testing/VirtualScheduler.h"
#include "monitor/workspace/catalog/DesktopEntryCatalog.h"
#include "monitor/workspace/process/BusNameOwners.h"
#include "monitor/workspace/toplevel/ToplevelWorkspace.h"
#include "monitor/workspace/wlr/WlrToplevelSource.h"

#include <QFile>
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
using test::TestSway;
using test::waitUntil;
using Action = AppRule::Action;

// The engine on a real headless sway: real programs, a real settings file, the engine's times
// on virtual time.
class EngineOnSway : public ::testing::Test {
protected:
    void SetUp() override {
        test::ensureCoreApplication();
        sway = std::make_unique<TestSway>();
        ASSERT_TRUE(sway->isUp());
        catalog = std::make_unique<DesktopEntryCatalog>(QStringList{applications.path()});
    }
    void TearDown() override {
        monitor.reset();
        workspace.reset();
        sway.reset();
    }

    ChildProcess& startTerminal(const std::string& appId) {
        ChildProcess& foot = sway->launch({"foot", "--app-id", appId, "sleep", "600"});
        sway->waitForWindow([&](const TestSway::Window& w) { return w.pid == foot.pid(); },
                            "the window of " + appId);
        return foot;
    }

    void follow(bool withIpc) {
        workspace = std::make_unique<ToplevelWorkspace>(
            std::make_unique<WlrToplevelSource>(QString::fromStdString(sway->waylandSocket()),
                                                withIpc ? QString::fromStdString(sway->ipcSocket())
                                                        : QString()),
            *catalog, QStringLiteral("app.lullwick.Lullwick"));
    }

    RunningApplicationPtr listed(const QString& id) const {
        for (const RunningApplicationPtr& app : workspace->runningApplications()) {
            if (app->isRegular() && app->bundleIdentifier() == id && !app->isTerminated()) {
                return app;
            }
        }
        return nullptr;
    }

    ::testing::AssertionResult waitForListed(const QString& id) {
        return waitUntil([&] { return listed(id) != nullptr; },
                         "the workspace lists " + id.toStdString());
    }

    // The engine leaves the front app alone only once the workspace has seen it come to front,
    // which may be after it first lists it.
    ::testing::AssertionResult waitForFront(const QString& id) {
        return waitUntil(
            [&] {
                const RunningApplicationPtr app = listed(id);
                return app != nullptr && app->isActive();
            },
            "the workspace shows " + id.toStdString() + " in front");
    }

    void startEngine(const std::vector<AppRule>& rules) {
        file = folder.filePath("Lullwick.conf");
        {
            QSettingsDefaultsStore seed(file);
            seed.setObject("rules", QByteArray::fromStdString(
                                        StoredForm<std::vector<AppRule>>::encode(rules)));
            seed.setBool("defaultRulesAdded", true);
        }
        store = std::make_unique<QSettingsDefaultsStore>(file);
        preferences = std::make_unique<Preferences>(*store, [] { return std::vector<AppRule>{}; });
        log = std::make_unique<RizuLogStore>(*store, clock);
        monitor = std::make_unique<AppMonitor>(*preferences, *log, *workspace, clock, scheduler);
    }

    // The log as the settings file holds it, by app.
    std::map<std::string, RizuLogEntry> storedLog(RizuLog* whole = nullptr) const {
        QSettingsDefaultsStore reread(file);
        const auto stored =
            StoredForm<RizuLog>::decode(reread.object("rizuLog").toByteArray().toStdString());
        EXPECT_TRUE(stored.ok());
        std::map<std::string, RizuLogEntry> byApp;
        if (stored.ok()) {
            for (const RizuLogEntry& entry : stored.value().entries) {
                byApp.emplace(entry.bundleIdentifier, entry);
            }
            if (whole != nullptr) {
                *whole = stored.value();
            }
        }
        return byApp;
    }

    WlrToplevelSource& source() const {
        return static_cast<WlrToplevelSource&>(workspace->source());
    }

    bool inScratchpad(const ChildProcess& program) const {
        const auto windows = sway->windows();
        return std::any_of(windows.begin(), windows.end(), [&](const TestSway::Window& w) {
            return w.pid == program.pid() && w.inScratchpad;
        });
    }

    std::unique_ptr<TestSway> sway;
    QTemporaryDir folder;
    QTemporaryDir applications;
    QString file;
    std::unique_ptr<DesktopEntryCatalog> catalog;
    std::unique_ptr<ToplevelWorkspace> workspace;
    VirtualClock clock;
    VirtualScheduler scheduler{clock};
    std::unique_ptr<QSettingsDefaultsStore> store;
    std::unique_ptr<Preferences> preferences;
    std::unique_ptr<RizuLogStore> log;
    std::unique_ptr<AppMonitor> monitor;
};

const std::vector<AppRule> kRules{AppRule("org.example.Hide", "Hide Me", Action::hide, 1),
                                  AppRule("org.example.Quit", "Quit Me", Action::quit, 1),
                                  AppRule("org.example.Front", "Front", Action::quit, 1)};

TEST_F(EngineOnSway, HidesIntoTheScratchpadQuitsWithAMemoryFigureAndLeavesTheFrontApp) {
    ChildProcess& hide = startTerminal("org.example.Hide");
    // The shared Wayland test client, holding 16 MiB of its own and 8 MiB in a child.
    ChildProcess& quit = sway->launch({LULLWICK_WAYLAND_CLIENT, "--app-id", "org.example.Quit",
                                       "--memory", "16", "--children", "1", "--child-memory", "8"});
    ASSERT_TRUE(waitUntil([&] { return quit.hasOutputLine("ready"); }, "the client is ready",
                          test::kDefaultDeadline, [&] { return quit.output(); }));
    // The newest window has the focus.
    ChildProcess& front = startTerminal("org.example.Front");
    follow(true);
    for (const char* id : {"org.example.Hide", "org.example.Quit", "org.example.Front"}) {
        ASSERT_TRUE(waitForListed(QString::fromUtf8(id)));
    }
    EXPECT_EQ(listed("org.example.Quit")->processIdentifier(), quit.pid());
    ASSERT_TRUE(waitForFront("org.example.Front"));

    // The instance the hide goes to, kept to see it take effect as the check sees it.
    const RunningApplicationPtr hideInstance = listed("org.example.Hide");
    startEngine(kRules);
    scheduler.advance(60);
    EXPECT_EQ(log->log().entries.size(), 2U);
    EXPECT_TRUE(waitUntil([&] { return inScratchpad(hide); }, "sway puts Hide Me away"));
    // sway's tree is not yet the workspace's: wait for what the check reads.
    EXPECT_TRUE(waitUntil([&] { return hideInstance->isHidden(); },
                          "the workspace to report Hide Me hidden"));
    EXPECT_TRUE(waitUntil([&] { return !quit.isRunning(); }, "Quit Me ends"));
    EXPECT_TRUE(waitUntil([&] { return listed("org.example.Quit") == nullptr; },
                          "Quit Me leaves the workspace's list"));
    test::processEvents();

    scheduler.advance(20);
    EXPECT_EQ(scheduler.waitingCount(), 0U);
    RizuLog whole;
    const auto byApp = storedLog(&whole);
    ASSERT_EQ(byApp.size(), 2U);
    EXPECT_EQ(byApp.at("org.example.Hide").outcome, RizuOutcome::hidden());
    EXPECT_EQ(byApp.at("org.example.Quit").outcome, RizuOutcome::quit());
    const auto memory = byApp.at("org.example.Quit").memoryBytes;
    ASSERT_TRUE(memory);
    // The client's own memory and its child's, found through the process sway's tree names.
    EXPECT_GE(*memory, 24U << 20);
    EXPECT_EQ(whole.freed.apps, 1);
    EXPECT_EQ(whole.freed.bytes, *memory);

    // The front app: never asked, still in front.
    EXPECT_TRUE(front.isRunning());
    const auto windows = sway->windows();
    EXPECT_TRUE(std::any_of(windows.begin(), windows.end(), [&](const TestSway::Window& w) {
        return w.pid == front.pid() && w.focused && !w.inScratchpad;
    })) << test::describe(windows);
}

int linesOf(ChildProcess& program, const std::string& line) {
    const std::string& output = program.output();
    int count = 0;
    for (size_t at = output.find(line + "\n"); at != std::string::npos;
         at = output.find(line + "\n", at + 1)) {
        count += at == 0 || output[at - 1] == '\n' ? 1 : 0;
    }
    return count;
}

// sway marks no dialog. Up to 1.9 it floats one, which is then taken for the main window's
// dialog, so only the main window is asked, as the app's own close button would be; later ones
// tile it, and then both are asked. Either way the app quits and its memory is counted.
TEST_F(EngineOnSway, AQuitOfAnAppWithADialogOpenReachesItsMainWindowAndEndsIt) {
    ChildProcess& editor =
        sway->launch({LULLWICK_SWAY_TEST_CLIENT, "--app-id", "org.example.Quit"});
    ASSERT_TRUE(sway->waitForWindow(
        [&](const TestSway::Window& w) { return w.pid == editor.pid() && w.title == "Find"; },
        "the editor's dialog"));
    const auto shown = sway->windows();
    const bool floats = std::any_of(shown.begin(), shown.end(), [&](const TestSway::Window& w) {
        return w.pid == editor.pid() && w.floating;
    });
    ChildProcess& front = startTerminal("org.example.Front");
    follow(true);
    ASSERT_TRUE(waitForListed("org.example.Quit"));
    ASSERT_TRUE(waitForListed("org.example.Front"));
    ASSERT_TRUE(waitForFront("org.example.Front"));

    startEngine(kRules);
    scheduler.advance(60);
    EXPECT_TRUE(waitUntil([&] { return !editor.isRunning(); }, "the editor ends"));
    EXPECT_EQ(linesOf(editor, "closing main"), 1) << editor.output();
    if (floats) {
        EXPECT_EQ(linesOf(editor, "closing dialog"), 0) << editor.output();
    }
    EXPECT_TRUE(waitUntil([&] { return listed("org.example.Quit") == nullptr; },
                          "the editor leaves the workspace's list"));
    test::processEvents();
    scheduler.advance(20);
    const auto byApp = storedLog();
    ASSERT_EQ(byApp.size(), 1U);
    EXPECT_EQ(byApp.at("org.example.Quit").outcome, RizuOutcome::quit());
    EXPECT_TRUE(byApp.at("org.example.Quit").memoryBytes.has_value());
    EXPECT_TRUE(front.isRunning());
}

// LibreOffice's case: its dialogs call themselves "soffice" beside its installed
// "libreoffice-writer", and sway marks no parent. One app: the person at work in its dialog
// keeps it in front, its quit asks its main window, no rule for another app touches the dialog.
TEST_F(EngineOnSway, AnAppWhoseDialogCallsItselfOtherwiseIsOneApp) {
    {
        QFile entry(applications.filePath(QStringLiteral("org.example.Writer.desktop")));
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
        entry.write("[Desktop Entry]\nType=Application\nExec=true\nName=Writer\n");
    }
    catalog = std::make_unique<DesktopEntryCatalog>(QStringList{applications.path()});
    ChildProcess& writer =
        sway->launch({LULLWICK_SWAY_TEST_CLIENT, "--app-id", "org.example.Writer",
                      "--dialog-app-id", "org.example.soffice"});
    ASSERT_TRUE(sway->waitForWindow(
        [&](const TestSway::Window& w) { return w.pid == writer.pid() && w.title == "Find"; },
        "the writer's dialog"));
    const auto shown = sway->windows();
    const bool floats = std::any_of(shown.begin(), shown.end(), [&](const TestSway::Window& w) {
        return w.pid == writer.pid() && w.floating;
    });
    ChildProcess& front = startTerminal("org.example.Front");
    follow(true);
    ASSERT_TRUE(waitForListed("org.example.Writer"));
    ASSERT_TRUE(waitForFront("org.example.Front"));
    auto windowOf = [&](const QString& appId) -> quint64 {
        for (const ToplevelWindow& w : source().windows()) {
            if (w.appId == appId && w.processIdentifier > 0) {
                return w.id;
            }
        }
        return 0;
    };
    ASSERT_TRUE(waitUntil([&] { return windowOf(QStringLiteral("org.example.soffice")) != 0; },
                          "the dialog's process is known"));
    int apps = 0;
    for (const RunningApplicationPtr& app : workspace->runningApplications()) {
        apps += app->processIdentifier() == writer.pid() ? 1 : 0;
    }
    EXPECT_EQ(apps, 1);
    EXPECT_EQ(listed(QStringLiteral("org.example.soffice")), nullptr);

    startEngine({AppRule("org.example.Writer", "Writer", Action::quit, 1),
                 AppRule("org.example.soffice", "soffice", Action::hide, 1)});
    source().activate(windowOf(QStringLiteral("org.example.soffice")));
    ASSERT_TRUE(waitForFront("org.example.Writer"));
    scheduler.advance(60 + AppMonitor::tickInterval);
    test::processEvents();
    EXPECT_EQ(linesOf(writer, "closing main"), 0) << writer.output();
    EXPECT_FALSE(inScratchpad(writer));

    // The person turns to another app: at the first tick a minute later the quit asks the
    // main window.
    source().activate(windowOf(QStringLiteral("org.example.Front")));
    ASSERT_TRUE(waitForFront("org.example.Front"));
    scheduler.advance(60 + AppMonitor::tickInterval);
    EXPECT_TRUE(waitUntil([&] { return !writer.isRunning(); }, "the writer ends"));
    EXPECT_EQ(linesOf(writer, "closing main"), 1) << writer.output();
    if (floats) {
        EXPECT_EQ(linesOf(writer, "closing dialog"), 0) << writer.output();
    }
    test::processEvents();
    scheduler.advance(20);
    const auto byApp = storedLog();
    ASSERT_EQ(byApp.size(), 1U);
    EXPECT_EQ(byApp.at("org.example.Writer").outcome, RizuOutcome::quit());
    EXPECT_TRUE(front.isRunning());
}

// An app with unsaved work asks and stays: still running at the check, and while its question
// is open it is not asked again.
TEST_F(EngineOnSway, ARefusingAppIsStillRunningAndNotAskedAgainWhileItsQuestionIsOpen) {
    ChildProcess& editor =
        sway->launch({LULLWICK_WAYLAND_CLIENT, "--app-id", "org.example.Quit", "--refuse-close"});
    ASSERT_TRUE(sway->waitForWindow(
        [&](const TestSway::Window& w) { return w.pid == editor.pid(); }, "the editor"));
    startTerminal("org.example.Front");
    follow(true);
    ASSERT_TRUE(waitForListed("org.example.Quit"));

    startEngine(kRules);
    scheduler.advance(60);
    ASSERT_TRUE(waitUntil([&] { return editor.hasOutputLine("dialog-shown 1"); }, "the editor asks",
                          test::kDefaultDeadline, [&] { return editor.output(); }));
    // Its question is listed as its dialog before the check.
    ASSERT_TRUE(sway->waitForWindow(
        [&](const TestSway::Window& w) { return w.pid == editor.pid() && w.floating; },
        "the question"));
    ASSERT_TRUE(waitUntil([&] { return source().isSettled() && source().windows().size() == 3; },
                          "the source lists the question"));
    // The question took the focus; the person goes back to the other app.
    ASSERT_TRUE(sway->command("[app_id=org.example.Front] focus"));
    ASSERT_TRUE(waitUntil(
        [&] { return listed("org.example.Front") && listed("org.example.Front")->isActive(); },
        "the other app in front again"));
    scheduler.advance(20);
    ASSERT_EQ(log->log().entries.size(), 1U);
    EXPECT_EQ(log->log().entries.front().outcome, RizuOutcome::failed(RizuFailure::stillRunning));

    // Due again after another idle minute: not asked again, its question still stands, and
    // the one entry says so; Lullwick waits for the answer.
    scheduler.advance(60);
    scheduler.advance(20);
    test::processEvents();
    EXPECT_EQ(linesOf(editor, "close-requested 1"), 1) << editor.output();
    EXPECT_TRUE(editor.isRunning());
    EXPECT_TRUE(sway->waitForWindow(
        [&](const TestSway::Window& w) { return w.pid == editor.pid() && w.floating; },
        "the question still open"));
    const auto entries = log->log().entries;
    ASSERT_EQ(entries.size(), 1U);
    EXPECT_EQ(entries.front().bundleIdentifier, "org.example.Quit");
    EXPECT_EQ(entries.front().outcome, RizuOutcome::failed(RizuFailure::stillRunning));
    EXPECT_TRUE(monitor->isAwaitingAnswer("org.example.Quit"));
    EXPECT_EQ(monitor->lastAction(), QStringLiteral("Waiting for Quit Me to answer"));
}

// A quit asked in the moment sway went away, before its end was read, cannot be delivered.
TEST_F(EngineOnSway, AQuitAskedAsSwayGoesAwayIsRefused) {
    startTerminal("org.example.Quit");
    startTerminal("org.example.Front");
    follow(true);
    ASSERT_TRUE(waitForListed("org.example.Quit"));
    ASSERT_TRUE(waitForListed("org.example.Front"));
    ASSERT_TRUE(waitForFront("org.example.Front"));
    startEngine(kRules);

    sway->crash();
    // No event is read in between: the tick still sees sway as it was.
    scheduler.advance(60);
    ASSERT_EQ(log->log().entries.size(), 1U);
    EXPECT_EQ(log->log().entries.front().outcome, RizuOutcome::failed(RizuFailure::refused));
    EXPECT_EQ(monitor->lastAction(), QStringLiteral("Quit Me refused to quit"));
    EXPECT_TRUE(waitUntil([&] { return workspace->sight() == WorkspaceSight::lost; },
                          "the workspace loses sight"));
}

TEST_F(EngineOnSway, WithoutSwaysIpcHidingAsksToMinimiseAndAQuitHasNoMemoryFigure) {
    ChildProcess& hide = startTerminal("org.example.Hide");
    ChildProcess& quit = startTerminal("org.example.Quit");
    ChildProcess& front = startTerminal("org.example.Front");
    follow(false);
    for (const char* id : {"org.example.Hide", "org.example.Quit", "org.example.Front"}) {
        ASSERT_TRUE(waitForListed(QString::fromUtf8(id)));
    }
    EXPECT_EQ(listed("org.example.Quit")->processIdentifier(), -1);
    ASSERT_TRUE(waitForFront("org.example.Front"));

    startEngine(kRules);
    const quint64 requestsBefore =
        static_cast<WlrToplevelSource&>(workspace->source()).requestCount();
    scheduler.advance(60);
    EXPECT_EQ(log->log().entries.size(), 2U);
    // One minimise request and one close request, nothing else.
    EXPECT_EQ(static_cast<WlrToplevelSource&>(workspace->source()).requestCount(),
              requestsBefore + 2);
    EXPECT_TRUE(waitUntil([&] { return !quit.isRunning(); }, "Quit Me ends"));
    // Without a process the instance ends with its last window.
    EXPECT_TRUE(waitUntil([&] { return listed("org.example.Quit") == nullptr; },
                          "Quit Me leaves the workspace's list"));
    test::processEvents();

    scheduler.advance(20);
    const auto byApp = storedLog();
    ASSERT_EQ(byApp.size(), 2U);
    // sway does not minimise on request: the check says so.
    EXPECT_FALSE(inScratchpad(hide));
    EXPECT_EQ(byApp.at("org.example.Hide").outcome, RizuOutcome::failed(RizuFailure::didNotHide));
    EXPECT_EQ(byApp.at("org.example.Quit").outcome, RizuOutcome::quit());
    EXPECT_FALSE(byApp.at("org.example.Quit").memoryBytes.has_value());
    EXPECT_TRUE(front.isRunning());
}

TEST_F(EngineOnSway, AfterSwayWentAwayTheAppsItLastShowedAreLeftAlone) {
    startTerminal("org.example.Hide");
    startTerminal("org.example.Quit");
    startTerminal("org.example.Front");
    // Without processes the windows outlive their programs in the last known state.
    follow(false);
    for (const char* id : {"org.example.Hide", "org.example.Quit", "org.example.Front"}) {
        ASSERT_TRUE(waitForListed(QString::fromUtf8(id)));
    }
    startEngine(kRules);
    int sightChanges = 0;
    QObject::connect(workspace.get(), &Workspace::sightChanged, [&] { ++sightChanges; });
    const auto& source = static_cast<const WlrToplevelSource&>(workspace->source());
    const quint64 requestsBefore = source.requestCount();

    sway->crash();
    ASSERT_TRUE(waitUntil([&] { return workspace->sight() == WorkspaceSight::lost; },
                          "the workspace loses sight"));
    EXPECT_EQ(sightChanges, 1);
    for (const char* id : {"org.example.Hide", "org.example.Quit", "org.example.Front"}) {
        EXPECT_TRUE(listed(QString::fromUtf8(id))) << id;
    }
    // Due, but not seen any longer: nothing is asked and nothing logged.
    scheduler.advance(60);
    scheduler.advance(20);
    EXPECT_TRUE(storedLog().empty());
    EXPECT_EQ(source.requestCount(), requestsBefore);
    EXPECT_FALSE(monitor->lastAction().has_value());
}

TEST_F(EngineOnSway, AfterSwayWentAwayItsProgramsEndAndLeaveTheList) {
    startTerminal("org.example.Quit");
    follow(true);
    ASSERT_TRUE(waitForListed("org.example.Quit"));
    startEngine(kRules);
    const RunningApplicationPtr app = listed("org.example.Quit");
    ASSERT_TRUE(app);

    sway->crash();
    ASSERT_TRUE(waitUntil([&] { return workspace->sight() == WorkspaceSight::lost; },
                          "the workspace loses sight"));
    // foot ends with its display; its process's end is what tells.
    EXPECT_TRUE(waitUntil([&] { return app->isTerminated(); }, "the program's end is seen"));
    scheduler.advance(80);
    EXPECT_TRUE(storedLog().empty());
}

} // namespace
} // namespace lullwick
