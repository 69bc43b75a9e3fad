// SPDX-License-Identifier: GPL-3.0-or-later
// The engine end to end on GNOME Shell under Wayland: a private headless shell with Lullwick's
// extension, real GTK apps, a real settings file, the engine's times on virtual time.
#include "ChildProcess.h"
#include "ShellExtensionBus.h"
#include "Wait.h"
#include "core/AppRuleStoredForm.h"
#include "core/RizuLogStoredForm.h"
#include "monitor/defaults/QSettingsDefaultsStore.h"
#include "monitor/engine/AppMonitor.h"
#include "monitor/engine/Preferences.h"
#include "monitor/engine/RizuLogStore.h"
#include "monitor/testing/VirtualScheduler.h"
#include "monitor/workspace/catalog/DesktopEntryCatalog.h"
#include "monitor/workspace/choice/WorkspaceFactory.h"
#include "monitor/workspace/gnome/GnomeShellToplevelSource.h"
#include "monitor/workspace/process/BusNameOwners.h"
#include "monitor/workspace/toplevel/ToplevelWorkspace.h"

#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace lullwick::test {
namespace {

using namespace std::chrono_literals;
using Action = AppRule::Action;

// Runs AppMonitor against windows that the shell extension reports. A test launches its programs,
// writes the rules and then builds the engine on the same settings file. From there it alternates
// between advancing the scheduler, which makes the engine act, and waiting in real time until the
// shell and the processes have caught up. Results are read from several sides: the programs'
// output lines, the shell's own window list, the workspace and the stored log. The last test
// leaves the engine out and checks which workspace the standard factory picks.
constexpr auto kShellDeadline = 20s;

class GnomeEngineEndToEnd : public ::testing::Test {
protected:
    // The extension is enabled before the workspace is built, and the final wait holds the test
    // back until the workspace has full sight. If that assertion fails, GoogleTest skips the test
    // body.
    void SetUp() override {
        ensureCoreApplication();
        // A test that failed with the extension switched off leaves it on for the next.
        callShellExtensions(QStringLiteral("EnableExtension"),
                            GnomeShellToplevelSource::extensionUuid());
        catalog = std::make_unique<DesktopEntryCatalog>(QStringList{applications.path()});
        // GNOME Shell looks for a user's own extensions in this folder under the data home, so the
        // source is pointed at the same place.
        const QString extensions = QDir(qEnvironmentVariable("XDG_DATA_HOME"))
                                       .filePath(QStringLiteral("gnome-shell/extensions"));
        workspace = std::make_unique<ToplevelWorkspace>(
            std::make_unique<GnomeShellToplevelSource>(QDBusConnection::sessionBus(),
                                                       QStringList{extensions}),
            *catalog, QStringLiteral("app.lullwick.Lullwick"),
            std::make_unique<BusNameOwners>(QDBusConnection::sessionBus()));
        ASSERT_TRUE(waitUntil([&] { return workspace->sight() == WorkspaceSight::complete; },
                              "the workspace sees the whole session", kShellDeadline));
    }

    // Starts the GTK test app and waits until the workspace lists it as a regular app.
    ChildProcess& launch(const std::string& appId, std::vector<std::string> options = {}) {
        std::vector<std::string> argv{"gjs", LULLWICK_GNOME_GTK_CLIENT, "--app-id", appId};
        argv.insert(argv.end(), options.begin(), options.end());
        // Once in a long while a GTK client never maps its first window while the shell
        // answers everything else; a second start tells that apart from a fault of the shell.
        for (int start = 1;; ++start) {
            programs.push_back(std::make_unique<ChildProcess>(
                argv, std::vector<std::string>{"GDK_BACKEND=wayland"}));
            const auto shown = waitUntil([&] { return programs.back()->hasOutputLine("ready"); },
                                         appId + " shows its window", kShellDeadline);
            if (shown || start == 2) {
                EXPECT_TRUE(shown);
                break;
            }
            std::fprintf(stderr, "%s did not show its window; starting it again\n", appId.c_str());
            programs.back()->kill();
            programs.pop_back();
        }
        ChildProcess& program = *programs.back();
        EXPECT_TRUE(waitUntil(
            [&] { return app(appId) != nullptr; }, "the workspace lists " + appId, kShellDeadline,
            [&] {
                std::string text = "it lists";
                for (const auto& a : workspace->runningApplications()) {
                    text += " " + a->bundleIdentifier().value_or("?").toStdString();
                }
                return text;
            }));
        return program;
    }

    // Brings the program's window to the front and waits until the workspace sees it there.
    void activate(ChildProcess& program) {
        const auto window = shellWindow(program);
        ASSERT_TRUE(window.has_value());
        // The id goes out as an unsigned 64-bit value, the type the extension uses for windows.
        // The reply only shows that the call was answered; the wait below shows that it took
        // effect.
        ASSERT_EQ(
            callExtension(QStringLiteral("Activate"), {QVariant::fromValue(window->id)}).type(),
            QDBusMessage::ReplyMessage);
        ASSERT_TRUE(waitUntil(
            [&] {
                const auto apps = workspace->runningApplications();
                return std::any_of(apps.begin(), apps.end(), [&](const RunningApplicationPtr& a) {
                    return a->processIdentifier() == program.pid() && a->isActive();
                });
            },
            "the activated app is in front"));
    }

    // Finds the first regular app with this identifier that has not terminated. A null result is
    // what the tests wait for when an app should be gone.
    RunningApplicationPtr app(const std::string& id) const {
        for (const RunningApplicationPtr& a : workspace->runningApplications()) {
            if (a->isRegular() && !a->isTerminated() &&
                a->bundleIdentifier() == QString::fromStdString(id)) {
                return a;
            }
        }
        return nullptr;
    }

    // The shell's own view, from the extension.
    std::optional<ShellWindow> shellWindow(const ChildProcess& program, bool dialog = false) {
        // A parent of 0 marks a main window, so the flag chooses between a program's main window
        // and its dialog when both carry the same pid.
        for (const ShellWindow& w : listWindows()) {
            if (w.pid == program.pid() && (w.parent != 0) == dialog) {
                return w;
            }
        }
        return std::nullopt;
    }

    // Called before a test creates its Preferences on the same file. The store here is local, so
    // it is gone before the test opens its own.
    void writeRules(const std::vector<AppRule>& rules) {
        QSettingsDefaultsStore store(file());
        store.setObject("rules",
                        QByteArray::fromStdString(StoredForm<std::vector<AppRule>>::encode(rules)));
        store.setBool("defaultRulesAdded", true);
    }

    // Reads the log back through a fresh store instead of asking the test's RizuLogStore, so the
    // stored form is covered as well. emplace keeps the first entry of an app and drops later
    // ones, so the size counts apps, not entries.
    std::map<std::string, RizuLogEntry> storedLogByApp() {
        QSettingsDefaultsStore reread(file());
        const auto stored =
            StoredForm<RizuLog>::decode(reread.object("rizuLog").toByteArray().toStdString());
        EXPECT_TRUE(stored.ok());
        std::map<std::string, RizuLogEntry> byApp;
        // The EXPECT above does not stop the function, so this keeps value() from being read after
        // a failed decode; the caller then gets an empty map.
        if (stored.ok()) {
            for (const RizuLogEntry& entry : stored.value().entries) {
                byApp.emplace(entry.bundleIdentifier, entry);
            }
        }
        return byApp;
    }

    QString file() const { return folder.filePath("Lullwick.conf"); }

    // Members are destroyed from the last to the first: the programs go first, then the workspace,
    // then the catalog it was built with, and the folders last.
    QTemporaryDir folder;
    QTemporaryDir applications;
    std::unique_ptr<DesktopEntryCatalog> catalog;
    std::unique_ptr<ToplevelWorkspace> workspace;
    std::vector<std::unique_ptr<ChildProcess>> programs;
};

TEST_F(GnomeEngineEndToEnd, HidesAndQuitsRealAppsAndLogsTheCheckedOutcomes) {
    ChildProcess& hide = launch("org.example.Hide");
    ChildProcess& quit = launch("org.example.Quit", {"--memory", "16"});
    ChildProcess& unsaved = launch("org.example.Unsaved", {"--save-changes"});
    // The app in front is never touched.
    ChildProcess& front = launch("org.example.Front");
    activate(front);

    writeRules({AppRule("org.example.Hide", "Hide Me", Action::hide, 1),
                AppRule("org.example.Quit", "Quit Me", Action::quit, 1),
                AppRule("org.example.Unsaved", "Unsaved Work", Action::quit, 1),
                AppRule("org.example.Front", "Front", Action::quit, 1)});
    VirtualClock clock;
    VirtualScheduler scheduler(clock);
    QSettingsDefaultsStore store(file());
    Preferences preferences(store, [] { return std::vector<AppRule>{}; });
    RizuLogStore log(store, clock);
    AppMonitor monitor(preferences, log, *workspace, clock, scheduler);

    // A minute of virtual idle time: every app but the front one is due.
    scheduler.advance(60);
    EXPECT_EQ(log.log().entries.size(), 3U);
    EXPECT_TRUE(waitUntil(
        [&] {
            const auto w = shellWindow(hide);
            return w && w->minimized;
        },
        "the shell minimises the hidden app's window"));
    EXPECT_TRUE(waitUntil([&] { return !quit.isRunning(); }, "the quit app ends", kShellDeadline));
    EXPECT_TRUE(waitUntil([&] { return unsaved.hasOutputLine("dialog-shown"); },
                          "the app with unsaved work asks to save it"));
    EXPECT_TRUE(waitUntil([&] { return shellWindow(unsaved, true).has_value(); },
                          "the workspace's source sees the dialog"));
    EXPECT_TRUE(waitUntil([&] { return app("org.example.Quit") == nullptr; },
                          "the quit app leaves the workspace's list"));
    processEvents();

    // The checks run on virtual time once the requests had their effect.
    scheduler.advance(20);
    EXPECT_EQ(scheduler.waitingCount(), 0U);
    // GNOME gives the focus to the dialog that asks about unsaved work; the front app was
    // left as it was.
    EXPECT_FALSE(front.hasOutputLine("close-requested"));
    EXPECT_FALSE(shellWindow(front)->minimized);
    EXPECT_TRUE(front.isRunning());
    // The dialog was never sent a close: only main windows are asked.
    EXPECT_FALSE(unsaved.hasOutputLine("dialog-close-requested"));
    EXPECT_TRUE(unsaved.isRunning());

    const auto byApp = storedLogByApp();
    ASSERT_EQ(byApp.size(), 3U);
    EXPECT_EQ(byApp.at("org.example.Hide").outcome, RizuOutcome::hidden());
    EXPECT_EQ(byApp.at("org.example.Quit").outcome, RizuOutcome::quit());
    EXPECT_EQ(byApp.at("org.example.Unsaved").outcome,
              RizuOutcome::failed(RizuFailure::stillRunning));
    const auto memory = byApp.at("org.example.Quit").memoryBytes;
    ASSERT_TRUE(memory);
    EXPECT_GE(*memory, 16U << 20);
    // The tick after its dialog came says that Lullwick waits for the answer.
    EXPECT_TRUE(monitor.isAwaitingAnswer("org.example.Unsaved"));
    EXPECT_EQ(monitor.lastAction(), QStringLiteral("Waiting for Unsaved Work to answer"));

    // Due again after another idle period: the dialog is still the app's own answer, so
    // nothing is asked and nothing new is logged.
    scheduler.advance(60);
    EXPECT_FALSE(unsaved.hasOutputLine("dialog-close-requested"));
    EXPECT_EQ(std::count_if(log.log().entries.begin(), log.log().entries.end(),
                            [](const RizuLogEntry& entry) {
                                return entry.bundleIdentifier == "org.example.Unsaved";
                            }),
              1);
}

// LibreOffice's case on GNOME Shell 43: its main window carries its GTK ID ("org.libreoffice"),
// no installed app's, its "Tip of the Day" none; the shell puts both under the installed app
// its app ID names ("libreoffice-writer"). The session here has org.example.Named.desktop for
// the app ID org.example.QtApp. One app under the shell's name: its dialog in front keeps it
// in front, its quit asks its main window, and no rule for the GTK ID touches it.
TEST_F(GnomeEngineEndToEnd, AnAppIsTheOneTheShellPutsItsWindowsUnder) {
    programs.push_back(std::make_unique<ChildProcess>(
        std::vector<std::string>{"gjs", LULLWICK_GNOME_GTK_CLIENT, "--app-id", "org.example.Office",
                                 "--prgname", "org.example.QtApp", "--tip"},
        std::vector<std::string>{"GDK_BACKEND=wayland"}));
    ChildProcess& office = *programs.back();
    ASSERT_TRUE(waitUntil(
        [&] { return office.hasOutputLine("ready") && office.hasOutputLine("tip-shown"); },
        "the app shows its window and its tip", kShellDeadline));
    ASSERT_TRUE(waitUntil([&] { return shellWindow(office, true).has_value(); },
                          "the shell lists the tip as a dialog", kShellDeadline));
    ASSERT_TRUE(waitUntil([&] { return app("org.example.Named") != nullptr; },
                          "the workspace lists the app under the shell's name", kShellDeadline));
    int apps = 0;
    for (const RunningApplicationPtr& a : workspace->runningApplications()) {
        apps += a->processIdentifier() == office.pid() ? 1 : 0;
    }
    EXPECT_EQ(apps, 1);
    EXPECT_EQ(app("org.example.Office"), nullptr);
    ChildProcess& front = launch("org.example.Front");

    writeRules({AppRule("org.example.Named", "Named", Action::quit, 1),
                AppRule("org.example.Office", "Office", Action::hide, 1)});
    VirtualClock clock;
    VirtualScheduler scheduler(clock);
    QSettingsDefaultsStore store(file());
    Preferences preferences(store, [] { return std::vector<AppRule>{}; });
    RizuLogStore log(store, clock);
    AppMonitor monitor(preferences, log, *workspace, clock, scheduler);

    // The person reads the tip: the app is in front and left alone.
    ASSERT_EQ(callExtension(QStringLiteral("Activate"),
                            {QVariant::fromValue(shellWindow(office, true)->id)})
                  .type(),
              QDBusMessage::ReplyMessage);
    ASSERT_TRUE(waitUntil([&] { return app("org.example.Named")->isActive(); },
                          "the tip puts its app in front"));
    scheduler.advance(60 + AppMonitor::tickInterval);
    processEvents();
    EXPECT_FALSE(office.hasOutputLine("close-requested"));
    EXPECT_FALSE(shellWindow(office)->minimized);
    EXPECT_TRUE(log.log().entries.empty());

    // The person turns to another app: a minute later the quit asks the main window only.
    activate(front);
    scheduler.advance(60 + AppMonitor::tickInterval);
    EXPECT_TRUE(waitUntil([&] { return office.hasOutputLine("close-requested"); },
                          "the main window is asked to close"));
    EXPECT_TRUE(waitUntil([&] { return !office.isRunning(); }, "the app ends", kShellDeadline));
    EXPECT_FALSE(office.hasOutputLine("tip-close-requested"));
    processEvents();
    scheduler.advance(20);
    const auto byApp = storedLogByApp();
    ASSERT_EQ(byApp.size(), 1U);
    EXPECT_EQ(byApp.at("org.example.Named").outcome, RizuOutcome::quit());
    EXPECT_TRUE(front.isRunning());
}

// Follows one app through a loss of sight: 15 seconds seen, 120 seconds unseen, then seen again
// until it is due.
TEST_F(GnomeEngineEndToEnd, ExtensionSwitchedOffIsShownAndTidyingPicksUpWhenItIsBack) {
    ChildProcess& program = launch("org.example.Later");
    activate(launch("org.example.Front"));
    writeRules({AppRule("org.example.Later", "Later", Action::quit, 1)});
    VirtualClock clock;
    VirtualScheduler scheduler(clock);
    QSettingsDefaultsStore store(file());
    Preferences preferences(store, [] { return std::vector<AppRule>{}; });
    RizuLogStore log(store, clock);
    AppMonitor monitor(preferences, log, *workspace, clock, scheduler);
    // Only 15 of the rule's 60 seconds pass, so the app is not yet due when the extension goes
    // off.
    scheduler.advance(15);

    const QString uuid = GnomeShellToplevelSource::extensionUuid();
    // The reply confirms the call only, so the change itself is awaited through the workspace's
    // sight.
    ASSERT_EQ(callShellExtensions(QStringLiteral("DisableExtension"), uuid).type(),
              QDBusMessage::ReplyMessage);
    ASSERT_TRUE(waitUntil([&] { return workspace->sight() == WorkspaceSight::extensionDisabled; },
                          "the workspace says the extension is off", kShellDeadline));
    // The app did not end because the extension did.
    ASSERT_NE(app("org.example.Later"), nullptr);

    // Apps that cannot be seen are not tidied: nothing is asked, nothing is logged.
    scheduler.advance(120);
    // 120 seconds is twice the rule's minute, so an engine that went on counting would have acted
    // by now.
    EXPECT_TRUE(log.log().entries.empty());
    EXPECT_FALSE(program.hasOutputLine("close-requested"));
    EXPECT_TRUE(program.isRunning());

    // The test does not enable the extension itself: the workspace's own remedy has to bring it
    // back.
    workspace->fixSight();
    ASSERT_TRUE(waitUntil([&] { return workspace->sight() == WorkspaceSight::complete; },
                          "the workspace sees the session again", kShellDeadline));
    ASSERT_NE(app("org.example.Later"), nullptr);

    // Seen again, the app is asked to quit once it is due, and quits.
    for (int tick = 0; tick < 5 && monitor.lastAction() != QStringLiteral("Asked Later to quit");
         ++tick) {
        // Five steps of 15 seconds make 75, one step more than the rule's minute, so the loop is
        // long enough even if the idle time starts afresh. It stops at the request, which leaves
        // the outcome check for the later advance.
        scheduler.advance(15);
    }
    EXPECT_EQ(monitor.lastAction(), QStringLiteral("Asked Later to quit"));
    EXPECT_TRUE(waitUntil([&] { return !program.isRunning(); }, "the app ends", kShellDeadline));
    EXPECT_TRUE(waitUntil([&] { return app("org.example.Later") == nullptr; },
                          "the app leaves the workspace's list"));
    processEvents();
    scheduler.advance(20);
    // A single entry shows that the time without sight added nothing to the log and that the app
    // was asked once.
    ASSERT_EQ(log.log().entries.size(), 1U);
    EXPECT_EQ(log.log().entries.front().outcome, RizuOutcome::quit());
    EXPECT_EQ(storedLogByApp().size(), 1U);
}

TEST_F(GnomeEngineEndToEnd, TheStandardFactoryChoosesTheExtensionOnGnomeUnderWayland) {
    ChildProcess& program = launch("org.example.Chosen");
    // The session is described by hand, so the choice rests on these values; only the display name
    // comes from the real environment. GNOME stands second in the list, so it must be recognised
    // behind another name.
    SessionEnvironment session;
    session.sessionType = QStringLiteral("wayland");
    session.waylandDisplay = qEnvironmentVariable("WAYLAND_DISPLAY");
    session.currentDesktops = {QStringLiteral("ubuntu"), QStringLiteral("GNOME")};
    const std::unique_ptr<Workspace> chosen = WorkspaceFactory::standard().create(
        {session, *catalog, QStringLiteral("app.lullwick.Lullwick")});
    // Asserted before the static_cast below, which is valid only if the workspace really has this
    // type.
    ASSERT_NE(dynamic_cast<ToplevelWorkspace*>(chosen.get()), nullptr);
    EXPECT_NE(
        dynamic_cast<GnomeShellToplevelSource*>(&static_cast<ToplevelWorkspace&>(*chosen).source()),
        nullptr);
    // The new workspace starts without having seen the session, so its sight and its list are
    // awaited separately from the fixture's own workspace.
    ASSERT_TRUE(waitUntil([&] { return chosen->sight() == WorkspaceSight::complete; },
                          "the chosen workspace sees the session", kShellDeadline));
    ASSERT_TRUE(waitUntil(
        [&] {
            const auto apps = chosen->runningApplications();
            return std::any_of(apps.begin(), apps.end(), [&](const RunningApplicationPtr& a) {
                // Both the pid and the identifier must match, which ties the listed app to the
                // very process started above.
                return a->processIdentifier() == program.pid() &&
                       a->bundleIdentifier() == QStringLiteral("org.example.Chosen");
            });
        },
        "the chosen workspace lists the app"));
}

} // namespace
} // namespace lullwick::test
