// SPDX-License-Identifier: GPL-3.0-or-later
// The engine on a headless KWin with Xwayland, with the workspace the session would choose: an
// X11 app without WM_DELETE_WINDOW, which KWin would kill on a close request, is never asked.
#include "KwinDesktop.h"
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
#include "monitor/workspace/choice/WorkspaceFactory.h"
#include "monitor/workspace/kde/KdeToplevelSource.h"
#include "monitor/workspace/toplevel/ToplevelWorkspace.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace lullwick {
namespace {

using test::ChildProcess;
using test::KwinDesktop;
using test::waitUntil;
using Action = AppRule::Action;
using Windows = XwaylandClients::Windows;

class XwaylandOnKwin : public ::testing::Test {
protected:
    // Xwayland is waited for here because startX11Client and chooseWorkspace both need the name of
    // its display.
    void SetUp() override {
        test::ensureCoreApplication();
        KwinDesktop::Options options;
        options.xwayland = true;
        kwin = std::make_unique<KwinDesktop>(options);
        ASSERT_TRUE(kwin->waitForXwayland());
        ASSERT_TRUE(folder.isValid());
        // Just a path so far. writeRules fills the file, startEngine opens it again and
        // lastEntries reads the result back from it.
        file = folder.filePath(QStringLiteral("Lullwick.conf"));
    }

    // The X11 fixture on KWin's Xwayland, named by its KDE desktop file as Qt apps are.
    ChildProcess& startX11Client(const std::vector<std::string>& arguments) {
        // Running the fixture through env sets DISPLAY for that child alone and leaves this
        // process's environment as it is.
        std::vector<std::string> argv{"env", "DISPLAY=" + kwin->xwaylandDisplay(),
                                      test::TestDesktop::fixturePath(), "--id-via", "kde"};
        // The test's own arguments follow the common ones, so they can add options such as
        // --no-delete-protocol.
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        ChildProcess& client = kwin->compositor().launch(argv);
        // EXPECT and not ASSERT: the fatal macros return without a value, which a function
        // returning a reference cannot do. A client that is not ready is thus reported, and the
        // test goes on.
        EXPECT_TRUE(waitUntil([&] { return client.hasOutputLine("ready"); },
                              "the X11 fixture opens its windows", test::kDefaultDeadline,
                              [&] { return kwin->compositor().errorOutput(&client); }));
        return client;
    }

    // The workspace the standard choice makes for a Plasma session with Xwayland.
    void chooseWorkspace() {
        // The session is spelled out instead of being read from the environment, so the choice
        // does not depend on the desktop the tests are run from.
        const SessionEnvironment session{kwin->display(),
                                         QString::fromStdString(kwin->xwaylandDisplay()),
                                         QStringLiteral("wayland"),
                                         {QStringLiteral("KDE")}};
        workspace = WorkspaceFactory::standard().create(
            {session, catalog, QStringLiteral("app.lullwick.Lullwick")});
        // This pointer and the source below are views into the workspace, which owns both. They
        // are valid only as long as it lives.
        toplevel = dynamic_cast<ToplevelWorkspace*>(workspace.get());
        ASSERT_NE(toplevel, nullptr);
        source = dynamic_cast<KdeToplevelSource*>(&toplevel->source());
        ASSERT_NE(source, nullptr);
        // The waits below call through this pointer without checking it, so a missing watcher has
        // to end the test here.
        ASSERT_NE(toplevel->xwaylandClients(), nullptr) << "the session's Xwayland is watched";
    }

    // Gives null while no regular app has this ID, which is what lets the waits use it both for an
    // app turning up and for one leaving.
    RunningApplicationPtr regular(const QString& id) const {
        for (const RunningApplicationPtr& app : workspace->runningApplications()) {
            if (app->isRegular() && app->bundleIdentifier() == id) {
                return app;
            }
        }
        return nullptr;
    }

    // Text for failure messages, such as "org.example.Rude (4242) ". An app without a bundle
    // identifier is shown as "?".
    std::string listing() const {
        std::string text;
        for (const RunningApplicationPtr& app : workspace->runningApplications()) {
            text += app->bundleIdentifier().value_or(QStringLiteral("?")).toStdString() + " (" +
                    std::to_string(app->processIdentifier()) + ") ";
        }
        return text;
    }

    ::testing::AssertionResult waitForXwaylandAnswer(ChildProcess& client, Windows expected) {
        // Asks with the pid of the process the test started and not with the one KWin reports, so
        // the answer tests the X11 side alone.
        return waitUntil(
            [&] { return toplevel->xwaylandClients()->ofProcess(client.pid()) == expected; },
            "Xwayland tells about " + client.name() + "'s windows");
    }

    // Has to run before startEngine. The store is a local, so it is closed before the engine opens
    // the same file.
    void writeRules(const std::vector<AppRule>& rules) {
        QSettingsDefaultsStore settings(file);
        settings.setObject(
            "rules", QByteArray::fromStdString(StoredForm<std::vector<AppRule>>::encode(rules)));
        settings.setBool("defaultRulesAdded", true);
    }

    // Needs a chosen workspace, which it dereferences. The order matters as well: preferences and
    // log are built on the store, and the monitor on both of them.
    void startEngine() {
        store = std::make_unique<QSettingsDefaultsStore>(file);
        preferences = std::make_unique<Preferences>(*store, [] { return std::vector<AppRule>{}; });
        log = std::make_unique<RizuLogStore>(*store, clock);
        monitor = std::make_unique<AppMonitor>(*preferences, *log, *workspace, clock, scheduler);
    }

    // The last entry of each app, read afresh from the settings file.
    std::map<std::string, RizuLogEntry> lastEntries() const {
        // A second store on the same file, so the test checks what was written out and not what
        // the engine holds in memory.
        QSettingsDefaultsStore reread(file);
        const auto stored =
            StoredForm<RizuLog>::decode(reread.object("rizuLog").toByteArray().toStdString());
        EXPECT_TRUE(stored.ok());
        std::map<std::string, RizuLogEntry> result;
        if (stored.ok()) {
            // Newest first.
            for (auto it = stored.value().entries.rbegin(); it != stored.value().entries.rend();
                 ++it) {
                result.insert_or_assign(it->bundleIdentifier, *it);
            }
        }
        return result;
    }

    // Declared first and so destroyed last: the monitor goes before the workspace it refers to,
    // and the workspace before the compositor it is connected to.
    std::unique_ptr<KwinDesktop> kwin;
    QTemporaryDir folder;
    QString file;
    // Has no directories to read, so desktop files installed on the machine cannot change how the
    // apps are identified.
    const DesktopEntryCatalog catalog{QStringList{}};
    std::unique_ptr<Workspace> workspace;
    ToplevelWorkspace* toplevel = nullptr;
    KdeToplevelSource* source = nullptr;
    VirtualClock clock;
    // Built on the clock above, which therefore has to be declared before it.
    VirtualScheduler scheduler{clock};
    std::unique_ptr<QSettingsDefaultsStore> store;
    std::unique_ptr<Preferences> preferences;
    std::unique_ptr<RizuLogStore> log;
    std::unique_ptr<AppMonitor> monitor;
};

TEST_F(XwaylandOnKwin, AnX11AppWithoutWmDeleteWindowRefusesAndLivesOnWhileOthersAreAsked) {
    ChildProcess& rude = startX11Client({"--app-id", "org.example.Rude", "--no-delete-protocol"});
    // KWin 5 names an X11 window's process by its `_NET_WM_PID`: one that names another
    // process, and one that names none, which KWin 5 then lists without a process (KWin 6.7
    // finds it from the X connection).
    ChildProcess& liar = startX11Client(
        {"--app-id", "org.example.Liar", "--no-delete-protocol", "--net-wm-pid", "1"});
    ChildProcess& silent = startX11Client(
        {"--app-id", "org.example.Silent", "--no-delete-protocol", "--no-net-wm-pid"});
    ChildProcess& polite = startX11Client({"--app-id", "org.example.Polite"});
    ChildProcess& native = kwin->compositor().launchClient({"--app-id", "org.example.Native"});
    ASSERT_TRUE(kwin->compositor().waitForReady(native));
    // Brought to the front last, so that none of the apps under test is the front one.
    ChildProcess& front = kwin->compositor().launchClient({"--app-id", "org.example.Front"});
    ASSERT_TRUE(kwin->compositor().waitForReady(front));
    chooseWorkspace();
    for (const char* id : {"org.example.Rude", "org.example.Liar", "org.example.Silent",
                           "org.example.Polite", "org.example.Native", "org.example.Front"}) {
        ASSERT_TRUE(waitUntil([&] { return regular(QString::fromLatin1(id)) != nullptr; },
                              std::string("the workspace lists ") + id, test::kDefaultDeadline,
                              [&] { return listing(); }));
    }
    ASSERT_TRUE(waitUntil([&] { return regular(QStringLiteral("org.example.Front"))->isActive(); },
                          "the last app started is in front"));
    ASSERT_TRUE(waitForXwaylandAnswer(rude, Windows::lackDelete));
    ASSERT_TRUE(waitForXwaylandAnswer(polite, Windows::takeDelete));
    // A native Wayland client has no X11 window, so none is the final answer for it, and it is one
    // that allows a close.
    ASSERT_TRUE(waitForXwaylandAnswer(native, Windows::none));

    // Either of two values is right, depending on the KWin version: -1 for no process, or the
    // fixture's real pid. Any other number would mean that the window was put down to a foreign
    // process.
    const qint32 silentProcess = regular(QStringLiteral("org.example.Silent"))->processIdentifier();
    ASSERT_TRUE(silentProcess == -1 || silentProcess == silent.pid()) << silentProcess;
    // Where KWin gives no process, the app ID is all that the close can be judged by, so this
    // answer has to be in before the rules run.
    ASSERT_TRUE(waitUntil(
        [&] {
            return toplevel->xwaylandClients()->ofAppId(QStringLiteral("org.example.Silent")) ==
                   Windows::lackDelete;
        },
        "Xwayland tells about the silent app's windows"));

    // The app in front gets no rule, which is why five log entries are expected below and not six.
    writeRules({AppRule("org.example.Rude", "Rude", Action::quit, 1),
                AppRule("org.example.Liar", "Liar", Action::quit, 1),
                AppRule("org.example.Silent", "Silent", Action::quit, 1),
                AppRule("org.example.Polite", "Polite", Action::quit, 1),
                AppRule("org.example.Native", "Native", Action::quit, 1)});
    startEngine();
    // The counter runs on from whatever was requested before, so only the difference says what the
    // rules caused.
    const quint64 requestsBefore = source->requestCount();
    // Virtual time moves only through calls like this one. However long the waits above took, no
    // rule came due during them.
    scheduler.advance(60);
    // The two close requests went at once; none for the rude app.
    EXPECT_EQ(source->requestCount() - requestsBefore, 2U);

    // From here on the clients act in real time while the virtual clock stands still, so slow
    // clients cannot run into an engine timeout.
    EXPECT_TRUE(waitUntil([&] { return polite.hasOutputLine("close-requested"); },
                          "the polite X11 app gets WM_DELETE_WINDOW through KWin"));
    EXPECT_TRUE(waitUntil([&] { return !polite.isRunning() && !native.isRunning(); },
                          "the asked apps end", test::kDefaultDeadline,
                          [&] {
                              return "polite: " + polite.output() + " native: " + native.output() +
                                     " listing: " + listing();
                          }));
    // The end of the process and the end of its entry are two events. The entry goes when the
    // compositor's news has been handled, so it is waited for separately.
    EXPECT_TRUE(waitUntil([&] { return !regular(QStringLiteral("org.example.Polite")); },
                          "the polite app leaves the list", test::kDefaultDeadline,
                          [&] { return listing(); }));
    // Pending events are handled before time moves on, so that the engine has heard of the ended
    // apps when its next timers run.
    test::processEvents();
    scheduler.advance(20);

    // Checked after all the waits, which gave KWin real time to act on a close request if one had
    // been sent.
    for (ChildProcess* refusing : {&rude, &liar, &silent}) {
        EXPECT_TRUE(refusing->isRunning()) << "KWin would have killed " << refusing->name();
    }
    const auto entries = lastEntries();
    // One entry for each rule. Fatal, because the at() calls below throw for an app that has no
    // entry.
    ASSERT_EQ(entries.size(), 5U);
    for (const char* id : {"org.example.Rude", "org.example.Liar", "org.example.Silent"}) {
        EXPECT_TRUE(regular(QString::fromLatin1(id))) << id;
        // Refused, although no request was sent: the workspace turns the close down itself, and
        // the log must show that as a failure and not as a quit.
        EXPECT_EQ(entries.at(id).outcome, RizuOutcome::failed(RizuFailure::refused)) << id;
    }
    EXPECT_EQ(entries.at("org.example.Polite").outcome, RizuOutcome::quit());
    EXPECT_EQ(entries.at("org.example.Native").outcome, RizuOutcome::quit());
}

} // namespace
} // namespace lullwick
