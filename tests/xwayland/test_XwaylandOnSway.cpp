// SPDX-License-Identifier: GPL-3.0-or-later
// The engine on a headless sway with Xwayland, with the workspace the session would choose: an
// X11 app without WM_DELETE_WINDOW, which wlroots would kill on a close request, is never asked,
// whether sway's IPC names each window's process or nothing does.
#include "TestDesktop.h"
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
#include "monitor/workspace/choice/WorkspaceFactory.h"
#include "monitor/workspace/toplevel/ToplevelWorkspace.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace lullwick {
namespace {

using test::ChildProcess;
using test::TestSway;
using test::waitUntil;
using Action = AppRule::Action;
using Windows = XwaylandClients::Windows;

// With sway's IPC, or as on a wlroots compositor whose protocol names no process.
class XwaylandOnSway : public ::testing::TestWithParam<bool> {
protected:
    // The file path is only prepared here. startEngine writes the rules to it, and the test's app
    // choices come later through chooseWorkspace.
    void SetUp() override {
        test::ensureCoreApplication();
        sway = std::make_unique<TestSway>(TestSway::Options{.xwayland = true});
        ASSERT_TRUE(sway->waitForXwayland());
        ASSERT_TRUE(folder.isValid());
        file = folder.filePath(QStringLiteral("Lullwick.conf"));
    }
    // Taken down from the user to the used: the monitor refers to the workspace, and the workspace
    // is connected to sway. After this the toplevel pointer is stale.
    void TearDown() override {
        monitor.reset();
        workspace.reset();
        sway.reset();
    }

    // The X11 fixture on sway's Xwayland; sway takes the app ID from its WM_CLASS.
    ChildProcess& startX11Client(const std::vector<std::string>& arguments) {
        // env sets DISPLAY for the fixture alone. Its ID goes into WM_CLASS because that is where
        // sway looks, unlike the desktop file name used for KWin.
        std::vector<std::string> argv{"env", "DISPLAY=" + sway->xwaylandDisplay(),
                                      test::TestDesktop::fixturePath(), "--id-via", "class"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        ChildProcess& client = sway->launch(argv);
        // Not fatal, since a function that returns a reference cannot use the ASSERT macros.
        EXPECT_TRUE(waitUntil([&] { return client.hasOutputLine("ready"); },
                              "the X11 fixture opens its windows"));
        return client;
    }

    void chooseWorkspace() {
        // The parameter decides the last field. With false the IPC socket is left empty, so the
        // workspace has to manage with what the Wayland protocol tells it, which includes no
        // process.
        const SessionEnvironment session{QString::fromStdString(sway->waylandSocket()),
                                         QString::fromStdString(sway->xwaylandDisplay()),
                                         QStringLiteral("wayland"),
                                         {QStringLiteral("sway")},
                                         GetParam() ? QString::fromStdString(sway->ipcSocket())
                                                    : QString()};
        workspace = WorkspaceFactory::standard().create(
            {session, catalog, QStringLiteral("app.lullwick.Lullwick")});
        // A borrowed view of the workspace, used to reach the Xwayland watcher. The cast also
        // checks that the factory chose this kind of workspace.
        toplevel = dynamic_cast<ToplevelWorkspace*>(workspace.get());
        ASSERT_NE(toplevel, nullptr);
        ASSERT_NE(toplevel->xwaylandClients(), nullptr) << "the session's Xwayland is watched";
    }

    RunningApplicationPtr regular(const QString& id) const {
        for (const RunningApplicationPtr& app : workspace->runningApplications()) {
            // A terminated app is skipped even if it is still listed, so the wait for the polite
            // app's departure ends as soon as it is marked as ended.
            if (app->isRegular() && app->bundleIdentifier() == id && !app->isTerminated()) {
                return app;
            }
        }
        return nullptr;
    }

    // Shows in failure messages which apps were there and under which process, for example
    // "org.example.Rude (-1) " where none is known.
    std::string listing() const {
        std::string text;
        for (const RunningApplicationPtr& app : workspace->runningApplications()) {
            text += app->bundleIdentifier().value_or(QStringLiteral("?")).toStdString() + " (" +
                    std::to_string(app->processIdentifier()) + ") ";
        }
        return text;
    }

    void startEngine(const std::vector<AppRule>& rules) {
        {
            // The inner block closes this store before the engine's own store opens the same file.
            QSettingsDefaultsStore seed(file);
            seed.setObject("rules", QByteArray::fromStdString(
                                        StoredForm<std::vector<AppRule>>::encode(rules)));
            seed.setBool("defaultRulesAdded", true);
        }
        // The engine is built from the bottom up, each part on references to earlier ones. The
        // workspace has to be chosen before, as it is dereferenced for the monitor.
        store = std::make_unique<QSettingsDefaultsStore>(file);
        preferences = std::make_unique<Preferences>(*store, [] { return std::vector<AppRule>{}; });
        log = std::make_unique<RizuLogStore>(*store, clock);
        monitor = std::make_unique<AppMonitor>(*preferences, *log, *workspace, clock, scheduler);
    }

    // The last entry of each app, read afresh from the settings file.
    std::map<std::string, RizuLogEntry> lastEntries() const {
        // Reads through a store of its own, so the outcome counts only if it reached the file.
        QSettingsDefaultsStore reread(file);
        const auto stored =
            StoredForm<RizuLog>::decode(reread.object("rizuLog").toByteArray().toStdString());
        EXPECT_TRUE(stored.ok());
        std::map<std::string, RizuLogEntry> byApp;
        if (stored.ok()) {
            // Newest first.
            for (const RizuLogEntry& entry : stored.value().entries) {
                // emplace leaves an existing key alone, so the first entry met for an app, its
                // newest, stays. With failed followed by an older quit, failed goes in and quit is
                // ignored.
                byApp.emplace(entry.bundleIdentifier, entry);
            }
        }
        return byApp;
    }

    // Declared before everything that depends on it. TearDown already resets the main parts in
    // order, and the reverse order of destruction agrees with it.
    std::unique_ptr<TestSway> sway;
    QTemporaryDir folder;
    QString file;
    // Built from an empty list of directories, so the machine's own desktop files play no part.
    const DesktopEntryCatalog catalog{QStringList{}};
    std::unique_ptr<Workspace> workspace;
    ToplevelWorkspace* toplevel = nullptr;
    VirtualClock clock;
    // Holds on to the clock declared above it, so these two must keep their order.
    VirtualScheduler scheduler{clock};
    std::unique_ptr<QSettingsDefaultsStore> store;
    std::unique_ptr<Preferences> preferences;
    std::unique_ptr<RizuLogStore> log;
    std::unique_ptr<AppMonitor> monitor;
};

TEST_P(XwaylandOnSway, AnX11AppWithoutWmDeleteWindowRefusesAndLivesOnWhileOthersAreAsked) {
    ChildProcess& rude = startX11Client({"--app-id", "org.example.Rude", "--no-delete-protocol"});
    ChildProcess& polite = startX11Client({"--app-id", "org.example.Polite"});
    // Started last, so it is in front and none of the apps under test is.
    ChildProcess& front = sway->launch({"foot", "--app-id", "org.example.Front", "sleep", "600"});
    // Asks sway itself, by pid and focus, before the workspace exists. The later isActive wait
    // then checks that the workspace has the same view.
    ASSERT_TRUE(sway->waitForWindow(
        [&](const TestSway::Window& w) { return w.pid == front.pid() && w.focused; },
        "the terminal in front"));
    chooseWorkspace();
    for (const char* id : {"org.example.Rude", "org.example.Polite", "org.example.Front"}) {
        ASSERT_TRUE(waitUntil([&] { return regular(QString::fromLatin1(id)) != nullptr; },
                              std::string("the workspace lists ") + id, test::kDefaultDeadline,
                              [&] { return listing(); }));
    }
    ASSERT_TRUE(waitUntil([&] { return regular(QStringLiteral("org.example.Front"))->isActive(); },
                          "the terminal is in front"));
    // sway's IPC names the process; without it only the app ID is there.
    EXPECT_EQ(regular(QStringLiteral("org.example.Rude"))->processIdentifier() > 0, GetParam())
        << listing();
    // The two lookups cover both ways of asking. Until the X server has replied they give unknown,
    // and a close in that state would be refused even for the polite app.
    ASSERT_TRUE(waitUntil(
        [&] {
            return toplevel->xwaylandClients()->ofAppId(QStringLiteral("org.example.Rude")) ==
                       Windows::lackDelete &&
                   toplevel->xwaylandClients()->ofProcess(polite.pid()) == Windows::takeDelete;
        },
        "Xwayland tells about both X11 apps"));

    // The terminal in front has no rule, so it must not appear among the two log entries checked
    // at the end.
    startEngine({AppRule("org.example.Rude", "Rude", Action::quit, 1),
                 AppRule("org.example.Polite", "Polite", Action::quit, 1)});
    // Brings the rules due in virtual time. The real waits before it did not move the clock.
    scheduler.advance(60);
    // The fixture prints this line itself, which shows that the request really travelled through
    // sway and Xwayland to the client.
    EXPECT_TRUE(waitUntil([&] { return polite.hasOutputLine("close-requested"); },
                          "the polite X11 app gets WM_DELETE_WINDOW through sway"));
    EXPECT_TRUE(waitUntil([&] { return !polite.isRunning(); }, "the polite app ends"));
    EXPECT_TRUE(waitUntil([&] { return !regular(QStringLiteral("org.example.Polite")); },
                          "the polite app leaves the list", test::kDefaultDeadline,
                          [&] { return listing(); }));
    // News of the ended app is handled first. The timers that run in the next 20 of virtual time
    // then find the engine up to date.
    test::processEvents();
    scheduler.advance(20);

    // By now the polite app has been asked, has ended and has left the list, so a kill of the rude
    // one would have had time to show.
    EXPECT_TRUE(rude.isRunning()) << "wlroots would have killed it";
    EXPECT_TRUE(regular(QStringLiteral("org.example.Rude")));
    const auto entries = lastEntries();
    // Fatal, as at() throws for a missing app.
    ASSERT_EQ(entries.size(), 2U);
    // The same outcome by two routes: with IPC the workspace judges the window by its process,
    // without it by the app ID alone.
    EXPECT_EQ(entries.at("org.example.Rude").outcome, RizuOutcome::failed(RizuFailure::refused));
    EXPECT_EQ(entries.at("org.example.Polite").outcome, RizuOutcome::quit());
}

// Bool() runs the test once with false and once with true.
INSTANTIATE_TEST_SUITE_P(Ipc, XwaylandOnSway, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // Test names may hold letters, digits and underscores, and each has
                             // to be unique in the suite, hence two plain words in place of the
                             // value.
                             return info.param ? "WithSwayIpc" : "WithoutProcesses";
                         });

} // namespace
} // namespace lullwick
