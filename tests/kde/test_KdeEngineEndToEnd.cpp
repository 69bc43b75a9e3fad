// SPDX-License-Identifier: GPL-3.0-or-later
#include "KwinDesktop.h"
#include "Wait.h"
#include "core/AppRuleStoredForm.h"
#include "core/RizuLogStoredForm.h"
#include "monitor/defaults/QSettingsDefaultsStore.h"
#include "monitor/engine/AppMonitor.h"
#include "monitor/engine/Preferences.h"
#include "monitor/engine/RizuLogStore.h"
#include "monitor/testing/VirtualScheduler.h"
#include "monitor/workspace/catalog/DesktopEntryCatalog.h"
#include "monitor/workspace/kde/KdeToplevelSource.h"
#include "monitor/workspace/process/BusNameOwners.h"
#include "monitor/workspace/toplevel/ToplevelWorkspace.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <algorithm>
#include <csignal>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace lullwick {
namespace {

using test::ChildProcess;
using test::KwinDesktop;
using test::waitUntil;
using Action = AppRule::Action;

size_t countLines(ChildProcess& program, const std::string& prefix) {
    const std::string& output = program.output();
    size_t count = 0;
    for (size_t at = 0; at < output.size();) {
        count += output.compare(at, prefix.size(), prefix) == 0 ? 1 : 0;
        const size_t end = output.find('\n', at);
        at = end == std::string::npos ? output.size() : end + 1;
    }
    return count;
}

// The engine on a headless KWin: real apps, a real settings file, the engine's times virtual.
class KdeEngineEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        test::ensureCoreApplication();
        kwin = std::make_unique<KwinDesktop>();
        ASSERT_TRUE(kwin->isUp());
        file = folder.filePath(QStringLiteral("Lullwick.conf"));
    }

    ChildProcess& startClient(const std::vector<std::string>& arguments) {
        ChildProcess& client = kwin->compositor().launchClient(arguments);
        EXPECT_TRUE(kwin->compositor().waitForReady(client));
        return client;
    }

    // An installed app's desktop entry; before `follow`.
    void install(const QString& id, const QString& name) {
        QFile entry(applications.filePath(id + QStringLiteral(".desktop")));
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
        entry.write("[Desktop Entry]\nType=Application\nExec=true\nName=" + name.toUtf8() + "\n");
    }

    // The windows KWin lists for the program.
    QList<ToplevelWindow> windowsOf(const ChildProcess& program) const {
        QList<ToplevelWindow> found;
        for (const ToplevelWindow& w : source->windows()) {
            if (w.processIdentifier == program.pid()) {
                found.append(w);
            }
        }
        return found;
    }

    QList<RunningApplicationPtr> appsOf(const ChildProcess& program) const {
        QList<RunningApplicationPtr> found;
        for (const RunningApplicationPtr& app : workspace->runningApplications()) {
            if (app->processIdentifier() == program.pid() && !app->isTerminated()) {
                found.append(app);
            }
        }
        return found;
    }

    // An app of no interest brought to the front, so that the front is known and not the
    // app under test (KWin gives new windows the focus).
    void startFrontApp() {
        startClient({"--app-id", "org.example.Front"});
        needsFront = true;
    }

    // The workspace over KWin's list, once it lists every one of `ids` as a regular app.
    void follow(const std::vector<QString>& ids) {
        catalog = std::make_unique<DesktopEntryCatalog>(QStringList{applications.path()});
        auto kde = std::make_unique<KdeToplevelSource>(kwin->display());
        source = kde.get();
        workspace = std::make_unique<ToplevelWorkspace>(std::move(kde), *catalog,
                                                        QStringLiteral("app.lullwick.Lullwick"));
        for (const QString& id : ids) {
            ASSERT_TRUE(waitUntil([&] { return regular(id) != nullptr; },
                                  "the workspace lists " + id.toStdString(), test::kDefaultDeadline,
                                  [&] { return listing(); }));
        }
    }

    RunningApplicationPtr regular(const QString& id) const {
        for (const RunningApplicationPtr& app : workspace->runningApplications()) {
            if (app->isRegular() && app->bundleIdentifier() == id) {
                return app;
            }
        }
        return nullptr;
    }

    std::string listing() const {
        std::string text;
        for (const RunningApplicationPtr& app : workspace->runningApplications()) {
            text += app->bundleIdentifier().value_or(QStringLiteral("?")).toStdString() + " ";
        }
        return text;
    }

    // Brings the app's window to the front through KWin and waits until the workspace sees it.
    void bringToFront(const QString& id) {
        const auto windows = source->windows();
        for (const ToplevelWindow& w : windows) {
            if (w.appId == id && w.parent == 0) {
                source->activate(w.id);
            }
        }
        ASSERT_TRUE(waitUntil([&] { return regular(id) && regular(id)->isActive(); },
                              id.toStdString() + " comes to the front"));
    }

    void writeRules(const std::vector<AppRule>& rules) {
        QSettingsDefaultsStore store(file);
        store.setObject("rules",
                        QByteArray::fromStdString(StoredForm<std::vector<AppRule>>::encode(rules)));
        store.setBool("defaultRulesAdded", true);
    }

    void startEngine() {
        store = std::make_unique<QSettingsDefaultsStore>(file);
        preferences = std::make_unique<Preferences>(*store, [] { return std::vector<AppRule>{}; });
        log = std::make_unique<RizuLogStore>(*store, clock);
        monitor = std::make_unique<AppMonitor>(*preferences, *log, *workspace, clock, scheduler);
    }

    // What the settings file holds, read afresh.
    RizuLog storedLog() const {
        QSettingsDefaultsStore reread(file);
        const auto stored =
            StoredForm<RizuLog>::decode(reread.object("rizuLog").toByteArray().toStdString());
        EXPECT_TRUE(stored.ok());
        return stored.ok() ? stored.value() : RizuLog{};
    }

    static std::map<std::string, std::vector<RizuLogEntry>> byApp(const RizuLog& log) {
        std::map<std::string, std::vector<RizuLogEntry>> result;
        // Oldest first within each app.
        for (auto it = log.entries.rbegin(); it != log.entries.rend(); ++it) {
            result[it->bundleIdentifier].push_back(*it);
        }
        return result;
    }

    std::unique_ptr<KwinDesktop> kwin;
    bool needsFront = false;
    QTemporaryDir folder;
    QTemporaryDir applications;
    QString file;
    std::unique_ptr<DesktopEntryCatalog> catalog;
    KdeToplevelSource* source = nullptr;
    std::unique_ptr<ToplevelWorkspace> workspace;
    VirtualClock clock;
    VirtualScheduler scheduler{clock};
    std::unique_ptr<QSettingsDefaultsStore> store;
    std::unique_ptr<Preferences> preferences;
    std::unique_ptr<RizuLogStore> log;
    std::unique_ptr<AppMonitor> monitor;
};

TEST_F(KdeEngineEndToEnd, HidesAndQuitsRealAppsAndLogsTheCheckedOutcomes) {
    ChildProcess& hide = startClient({"--app-id", "org.example.Hide", "--windows", "2"});
    ChildProcess& quit = startClient({"--app-id", "org.example.Quit", "--memory", "16",
                                      "--children", "1", "--child-memory", "8"});
    ChildProcess& mousepad = kwin->compositor().launch({"mousepad", "--disable-server"});
    ChildProcess& front = startClient({"--app-id", "org.example.Front"});
    follow({"org.example.Hide", "org.example.Quit", "org.example.Front"});
    // Mousepad goes by the ID KWin gives it: "mousepad" up to KWin 6.6, its desktop file's
    // "org.xfce.mousepad" since.
    ASSERT_TRUE(waitUntil([&] { return !windowsOf(mousepad).isEmpty(); }, "KWin lists mousepad"));
    const QString editorId = windowsOf(mousepad).front().appId;
    ASSERT_TRUE(editorId == "mousepad" || editorId == "org.xfce.mousepad")
        << editorId.toStdString();
    ASSERT_TRUE(waitUntil([&] { return regular(editorId) != nullptr; },
                          "the workspace lists mousepad", test::kDefaultDeadline,
                          [&] { return listing(); }));
    // The app in front is never touched, whatever its rule says.
    bringToFront("org.example.Front");
    writeRules({AppRule("org.example.Hide", "Hide Me", Action::hide, 1),
                AppRule("org.example.Quit", "Quit Me", Action::quit, 1),
                AppRule(editorId.toStdString(), "Mousepad", Action::quit, 1),
                AppRule("org.example.Front", "Front", Action::quit, 1)});
    startEngine();

    // A minute of virtual idle time: every app but the front one is due.
    scheduler.advance(60);
    EXPECT_EQ(log->log().entries.size(), 3U);
    EXPECT_TRUE(waitUntil(
        [&] {
            const auto windows = source->windows();
            return std::count_if(windows.begin(), windows.end(), [](const ToplevelWindow& w) {
                       return w.appId == "org.example.Hide" && w.minimized;
                   }) == 2;
        },
        "both windows of the hidden app are minimised"));
    EXPECT_TRUE(
        waitUntil([&] { return !quit.isRunning() && !mousepad.isRunning(); }, "the quit apps end"));
    // The workspace learns of the ends from the processes themselves.
    EXPECT_TRUE(waitUntil([&] { return !regular("org.example.Quit") && !regular(editorId); },
                          "the quit apps leave the workspace's list", test::kDefaultDeadline,
                          [&] { return listing(); }));
    test::processEvents();

    // The checks run on virtual time once the requests had their effect.
    scheduler.advance(20);
    EXPECT_EQ(scheduler.waitingCount(), 0U);
    EXPECT_TRUE(hide.isRunning());
    EXPECT_TRUE(front.isRunning());
    EXPECT_FALSE(front.hasOutputLine("close-requested"));
    ASSERT_TRUE(regular("org.example.Front"));
    EXPECT_TRUE(regular("org.example.Front")->isActive());
    EXPECT_FALSE(regular("org.example.Front")->isHidden());

    const RizuLog stored = storedLog();
    auto entries = byApp(stored);
    ASSERT_EQ(entries.size(), 3U);
    EXPECT_EQ(entries.at("org.example.Hide").back().outcome, RizuOutcome::hidden());
    EXPECT_EQ(entries.at("org.example.Quit").back().outcome, RizuOutcome::quit());
    EXPECT_EQ(entries.at(editorId.toStdString()).back().outcome, RizuOutcome::quit());
    const auto quitMemory = entries.at("org.example.Quit").back().memoryBytes;
    const auto mousepadMemory = entries.at(editorId.toStdString()).back().memoryBytes;
    ASSERT_TRUE(quitMemory);
    ASSERT_TRUE(mousepadMemory);
    // The app's own 16 MiB and its child's 8 MiB.
    EXPECT_GE(*quitMemory, 24U << 20);
    EXPECT_GT(*mousepadMemory, 0U);
    EXPECT_EQ(stored.freed.apps, 2);
    EXPECT_EQ(stored.freed.bytes, *quitMemory + *mousepadMemory);
}

// LibreOffice's case: its dialogs call themselves "soffice" beside its installed
// "libreoffice-writer". One app: the person at work in its dialog keeps it in front, its quit
// asks its main window, and the dialog is never an app that a rule for other apps hides.
TEST_F(KdeEngineEndToEnd, AnAppWhoseDialogCallsItselfOtherwiseIsOneApp) {
    install(QStringLiteral("org.example.Writer"), QStringLiteral("Writer"));
    ChildProcess& writer = startClient(
        {"--app-id", "org.example.Writer", "--dialog", "--dialog-app-id", "org.example.soffice"});
    startFrontApp();
    follow({"org.example.Writer", "org.example.Front"});
    ASSERT_TRUE(waitUntil([&] { return windowsOf(writer).size() == 2; },
                          "KWin lists the window and its dialog"));
    quint64 dialog = 0;
    for (const ToplevelWindow& w : windowsOf(writer)) {
        if (w.appId == QStringLiteral("org.example.soffice")) {
            dialog = w.id;
        }
    }
    ASSERT_NE(dialog, 0U) << "the dialog comes under its own app ID";
    ASSERT_EQ(appsOf(writer).size(), 1);
    EXPECT_EQ(appsOf(writer).front()->bundleIdentifier(), "org.example.Writer");
    EXPECT_EQ(appsOf(writer).front()->localizedName(), "Writer");

    writeRules({AppRule("org.example.Writer", "Writer", Action::quit, 1),
                AppRule("org.example.soffice", "soffice", Action::hide, 1)});
    startEngine();
    // The person works in the dialog: the app is in front and left alone.
    source->activate(dialog);
    ASSERT_TRUE(waitUntil([&] { return regular("org.example.Writer")->isActive(); },
                          "the dialog puts its app in front"));
    scheduler.advance(60);
    scheduler.advance(20);
    EXPECT_FALSE(writer.hasOutputLine("close-requested 1"));
    EXPECT_TRUE(storedLog().entries.empty());

    // The person turns to another app: at the first tick a minute later the quit asks the
    // main window.
    bringToFront("org.example.Front");
    scheduler.advance(60 + AppMonitor::tickInterval);
    ASSERT_TRUE(waitUntil([&] { return writer.hasOutputLine("close-requested 1"); },
                          "the main window is asked to close"));
    ASSERT_TRUE(waitUntil([&] { return !writer.isRunning(); }, "the app ends"));
    test::processEvents();
    scheduler.advance(20);
    const auto entries = byApp(storedLog());
    ASSERT_EQ(entries.size(), 1U);
    EXPECT_EQ(entries.at("org.example.Writer").back().outcome, RizuOutcome::quit());
}

TEST_F(KdeEngineEndToEnd, AnAppThatAsksAboutUnsavedWorkIsNeverAskedAgainWhileItAsks) {
    ChildProcess& careful = startClient({"--app-id", "org.example.Careful", "--refuse-close"});
    ChildProcess& deaf = startClient({"--app-id", "org.example.Deaf", "--ignore-close"});
    startFrontApp();
    follow({"org.example.Careful", "org.example.Deaf"});
    writeRules({AppRule("org.example.Careful", "Careful", Action::quit, 1),
                AppRule("org.example.Deaf", "Deaf", Action::quit, 1)});
    startEngine();

    scheduler.advance(60);
    ASSERT_TRUE(waitUntil([&] { return careful.hasOutputLine("dialog-shown 1"); },
                          "the careful app asks \"Save changes?\""));
    ASSERT_TRUE(waitUntil([&] { return deaf.hasOutputLine("close-requested 1"); },
                          "the deaf app is asked to close"));
    // The workspace sees the question as the app's dialog.
    ASSERT_TRUE(waitUntil(
        [&] {
            const auto windows = source->windows();
            return std::any_of(windows.begin(), windows.end(), [](const ToplevelWindow& w) {
                return w.title == QStringLiteral("Save changes?") && w.parent != 0;
            });
        },
        "the \"Save changes?\" dialog is listed"));
    // KWin gives the question the focus. It took it by itself, so the app the person had in
    // front stays in front.
    EXPECT_TRUE(waitUntil(
        [&] {
            const auto windows = source->windows();
            return std::any_of(windows.begin(), windows.end(), [](const ToplevelWindow& w) {
                return w.title == QStringLiteral("Save changes?") && w.active;
            });
        },
        "KWin gives the question the focus"));
    test::processEvents();
    EXPECT_TRUE(regular("org.example.Front")->isActive());
    EXPECT_FALSE(regular("org.example.Careful")->isActive());
    bringToFront("org.example.Front");
    scheduler.advance(20);
    auto entries = byApp(storedLog());
    EXPECT_EQ(entries.at("org.example.Careful").back().outcome,
              RizuOutcome::failed(RizuFailure::stillRunning));
    EXPECT_EQ(entries.at("org.example.Deaf").back().outcome,
              RizuOutcome::failed(RizuFailure::stillRunning));

    // Another full idle period: both are due again. The deaf app is asked again; the careful
    // one is left with its question, which no close request ever reaches, and its entry is not
    // repeated: Lullwick waits for the answer.
    scheduler.advance(60);
    EXPECT_TRUE(waitUntil([&] { return countLines(deaf, "close-requested") == 2; },
                          "the deaf app is asked a second time"));
    test::processEvents();
    scheduler.advance(20);
    EXPECT_EQ(countLines(careful, "close-requested"), 1U);
    EXPECT_EQ(countLines(careful, "dialog-shown"), 1U);
    EXPECT_TRUE(careful.isRunning());
    EXPECT_TRUE(deaf.isRunning());
    entries = byApp(storedLog());
    ASSERT_EQ(entries.at("org.example.Careful").size(), 1U);
    ASSERT_EQ(entries.at("org.example.Deaf").size(), 2U);
    EXPECT_TRUE(monitor->isAwaitingAnswer("org.example.Careful"));
    EXPECT_FALSE(monitor->isAwaitingAnswer("org.example.Deaf"));
    EXPECT_EQ(entries.at("org.example.Careful").back().outcome,
              RizuOutcome::failed(RizuFailure::stillRunning));
    EXPECT_EQ(entries.at("org.example.Deaf").back().outcome,
              RizuOutcome::failed(RizuFailure::stillRunning));
}

TEST_F(KdeEngineEndToEnd, AnAppThatEndsBetweenRequestAndCheckIsCreditedWhenItEnds) {
    // Its window goes at once; the process takes a second more to save and end.
    ChildProcess& slow = startClient(
        {"--app-id", "org.example.Slow", "--quit-after-close", "1000", "--memory", "8"});
    startFrontApp();
    follow({"org.example.Slow"});
    writeRules({AppRule("org.example.Slow", "Slow", Action::quit, 1)});
    startEngine();

    scheduler.advance(60);
    ASSERT_EQ(log->log().entries.size(), 1U);
    EXPECT_EQ(log->log().entries.front().outcome, RizuOutcome::pending());
    EXPECT_EQ(monitor->lastAction(), QStringLiteral("Asked Slow to quit"));
    ASSERT_TRUE(waitUntil([&] { return !slow.isRunning(); }, "the slow app ends"));
    // The end alone resolves the entry, before the check is due.
    EXPECT_TRUE(waitUntil([&] { return log->log().entries.front().outcome == RizuOutcome::quit(); },
                          "the end is credited as a quit"));
    scheduler.advance(20);
    const RizuLog stored = storedLog();
    ASSERT_EQ(stored.entries.size(), 1U);
    EXPECT_EQ(stored.entries.front().outcome, RizuOutcome::quit());
    ASSERT_TRUE(stored.entries.front().memoryBytes);
    EXPECT_GE(*stored.entries.front().memoryBytes, 8U << 20);
    EXPECT_EQ(stored.freed.bytes, *stored.entries.front().memoryBytes);
}

TEST_F(KdeEngineEndToEnd, KwinGoingAwayIsSaidAndNothingIsDoneOrLost) {
    ChildProcess& left = startClient({"--app-id", "org.example.Left", "--ignore-close"});
    startFrontApp();
    follow({"org.example.Left"});
    const std::vector<AppRule> rules{AppRule("org.example.Left", "Left", Action::quit, 1)};
    writeRules(rules);
    startEngine();
    QSignalSpy sight(workspace.get(), &Workspace::sightChanged);

    // A Wayland app ends when its compositor does; held still, it is still running at the
    // tick, with nobody left to pass it a request.
    ASSERT_EQ(::kill(left.pid(), SIGSTOP), 0);
    const quint64 requestsBefore = source->requestCount();
    kwin->compositor().kill();
    ASSERT_TRUE(waitUntil([&] { return workspace->sight() == WorkspaceSight::lost; },
                          "the workspace says KWin is gone"));
    EXPECT_EQ(sight.count(), 1);

    // The app is due, but the last list KWin gave is no sight of the session: nothing is
    // done to it and nothing is logged.
    scheduler.advance(60);
    test::processEvents();
    scheduler.advance(20);
    EXPECT_EQ(source->requestCount(), requestsBefore);
    EXPECT_TRUE(storedLog().entries.empty());
    EXPECT_FALSE(monitor->lastAction().has_value());
    ::kill(left.pid(), SIGCONT);
    QSettingsDefaultsStore reread(file);
    const auto storedRules = StoredForm<std::vector<AppRule>>::decode(
        reread.object("rules").toByteArray().toStdString());
    ASSERT_TRUE(storedRules.ok());
    EXPECT_EQ(storedRules.value(), rules);
    EXPECT_TRUE(reread.boolValue("defaultRulesAdded"));
}

} // namespace
} // namespace lullwick
