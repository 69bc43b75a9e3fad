// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChildProcess.h"
#include "Wait.h"
#include "monitor/testing/InMemoryToplevelSource.h"
#include "monitor/workspace/process/BusNameOwners.h"
#include "monitor/workspace/toplevel/ToplevelWorkspace.h"

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <unistd.h>

using namespace lullwick;
using namespace lullwick::test;

namespace {

using Request = InMemoryToplevelSource::Request;

// A pid of -1 means that the desktop tells no process. The app then reports -1 too and lives only
// as long as its windows. The title carries the id, so windows of one app still differ.
ToplevelWindow window(quint64 id, const char* appId, qint32 pid = -1) {
    ToplevelWindow w;
    w.id = id;
    w.appId = QString::fromLatin1(appId);
    w.title = QStringLiteral("Window %1").arg(id);
    w.processIdentifier = pid;
    return w;
}

// A dialog has a parent and is not of the normal type, and quitting an app does not ask such a
// window to close. The window is taken by value, so the call can be wrapped around window().
ToplevelWindow dialogOf(quint64 parent, ToplevelWindow w) {
    w.parent = parent;
    w.normalType = false;
    return w;
}

// Each case on a source that tells what each batch changed, and on one that gives only its list.
class ToplevelWorkspaceTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        ensureCoreApplication();
        ASSERT_TRUE(dir_.isValid());
        // These three ids are the whole catalog. Tests rely on "scratch", "soffice" and
        // "org.example.Office" not being installed, so a new entry here can change which id wins.
        install("org.example.Editor", "Editor");
        install("org.xfce.mousepad", "Mousepad");
        install("app.lullwick.Lullwick", "Lullwick");
    }

    // The file's name gives the app id and its Name line the name shown. An ASSERT that fails in
    // here leaves this helper alone, not the caller, though the test still counts as failed.
    void install(const QString& id, const QString& name) {
        const QString folder = dir_.filePath("applications");
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile file(folder + u'/' + id + ".desktop");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(("[Desktop Entry]\nType=Application\nExec=true\nName=" + name + "\n").toUtf8());
    }

    // Builds the workspace at first use, so a test can hand in bus names first, and builds a new
    // one after workspace_.reset(). Once a workspace exists, busNames is ignored, so the call that
    // passes it has to be the test's first. The catalog is made before the workspace, which is
    // handed a reference to it.
    ToplevelWorkspace& workspace(std::unique_ptr<BusNameOwners> busNames = nullptr) {
        if (!workspace_) {
            catalog_ =
                std::make_unique<DesktopEntryCatalog>(QStringList{dir_.filePath("applications")});
            auto source = std::make_unique<InMemoryToplevelSource>();
            // With true the source tells what each batch changed; with false the workspace has
            // just the full list to go by. Each test must hold both ways.
            if (GetParam()) {
                source->tellChanges();
            }
            // Taken before the move, since the workspace owns the source from then on. After
            // workspace_.reset() the pointer is stale until workspace() builds the next one.
            source_ = source.get();
            workspace_ = std::make_unique<ToplevelWorkspace>(
                std::move(source), *catalog_, QStringLiteral("app.lullwick.Lullwick"),
                std::move(busNames));
            // Reports are counted by instance and not by id, so an app that ends and comes back
            // under the same id is counted apart. The counts are not cleared when a test builds a
            // second workspace.
            QObject::connect(workspace_.get(), &Workspace::applicationLaunched,
                             [this](const RunningApplicationPtr& app) {
                                 ++launched_[app.get()];
                                 launchedIds_.append(app->bundleIdentifier().value_or(""));
                             });
            QObject::connect(
                workspace_.get(), &Workspace::applicationDeactivated,
                [this](const RunningApplicationPtr& app) { ++deactivated_[app.get()]; });
            QObject::connect(
                workspace_.get(), &Workspace::applicationTerminated,
                [this](const RunningApplicationPtr& app) { ++terminated_[app.get()]; });
            QObject::connect(workspace_.get(), &Workspace::runningApplicationsChanged,
                             [this] { ++listChanged_; });
        }
        return *workspace_;
    }
    InMemoryToplevelSource& source() {
        workspace();
        return *source_;
    }
    // All windows go in under one commit, so the workspace sees them as a single batch. Tests that
    // depend on the order of events call this once for each step.
    void show(const QList<ToplevelWindow>& windows) {
        for (const auto& w : windows) {
            source().setWindow(w);
        }
        source().commit();
    }
    void close(quint64 id) {
        source().removeWindow(id);
        source().commit();
    }
    // Finds the one instance with this id. None or more than one fails the test right here, and
    // with none the result is null, so tests that cannot go on without the app assert it first.
    RunningApplicationPtr only(const QString& appId) {
        RunningApplicationPtr found;
        for (const auto& app : workspace().runningApplications()) {
            if (app->bundleIdentifier() == appId) {
                EXPECT_FALSE(found) << "more than one instance of " << appId.toStdString();
                found = app;
            }
        }
        EXPECT_TRUE(found) << "no instance of " << appId.toStdString();
        return found;
    }
    // Leaves out minimize and other requests and keeps the order in which windows were asked. It
    // reads source_ directly, so a workspace must have been built before.
    QList<Request> closeRequests() const {
        QList<Request> closes;
        for (const Request& r : source_->requests()) {
            if (r.kind == Request::close) {
                closes.append(r);
            }
        }
        return closes;
    }

    // Members are destroyed from the last to the first, so the workspace goes before the catalog
    // it was handed, and the folder with the desktop files goes last.
    QTemporaryDir dir_;
    std::unique_ptr<DesktopEntryCatalog> catalog_;
    InMemoryToplevelSource* source_ = nullptr;
    std::unique_ptr<ToplevelWorkspace> workspace_;
    std::map<const RunningApplication*, int> launched_;
    std::map<const RunningApplication*, int> deactivated_;
    std::map<const RunningApplication*, int> terminated_;
    QStringList launchedIds_;
    int listChanged_ = 0;
};

TEST_P(ToplevelWorkspaceTest, WindowsThatAppearAreLaunchedAppsNamedByTheCatalog) {
    show({window(1, "org.example.Editor"), window(2, "scratch")});
    const auto editor = only("org.example.Editor");
    const auto scratch = only("scratch");
    EXPECT_EQ(editor->localizedName(), "Editor");
    EXPECT_EQ(scratch->localizedName(), std::nullopt) << "callers then show the app ID";
    EXPECT_EQ(editor->processIdentifier(), -1);
    EXPECT_TRUE(editor->isRegular());
    EXPECT_EQ(launched_[editor.get()], 1);
    // Two apps were launched, but their windows came in one batch, so the list is reported as
    // changed once.
    EXPECT_EQ(listChanged_, 1);
    EXPECT_EQ(workspace().memoryFootprint(editor->processIdentifier()), std::nullopt);
    EXPECT_EQ(workspace().applicationLocation("org.example.Editor"),
              dir_.filePath("applications/org.example.Editor.desktop"));
    EXPECT_EQ(workspace().applicationLocation("scratch"), std::nullopt);
}

TEST_P(ToplevelWorkspaceTest, AWindowKeepsTheAppItWasFirstNamedBy) {
    show({window(1, "org.example.Editor")});
    const auto editor = only("org.example.Editor");
    // The same window id now carries another app id. It stays with the instance it first belonged
    // to, and no second app appears.
    auto renamed = window(1, "something-else");
    renamed.title = QStringLiteral("Renamed");
    show({renamed});
    EXPECT_EQ(only("org.example.Editor"), editor);
    EXPECT_EQ(workspace().runningApplications().size(), 1);
}

TEST_P(ToplevelWorkspaceTest, FrontAndHiddenFollowTheDesktop) {
    auto editorWindow = window(1, "org.example.Editor");
    editorWindow.active = true;
    show({editorWindow, window(2, "scratch")});
    const auto editor = only("org.example.Editor");
    const auto scratch = only("scratch");
    EXPECT_TRUE(editor->isActive());

    source().activate(2);
    ASSERT_TRUE(waitUntil([&] { return scratch->isActive(); }, "the other app to come to front"));
    EXPECT_FALSE(editor->isActive());
    // The app that lost the front is reported as deactivated, and only once.
    EXPECT_EQ(deactivated_[editor.get()], 1);

    editor->hide();
    // hide() is a request to minimize the app's window. Whether the app is hidden is then read
    // from what the desktop shows, which is why the next step waits for it.
    EXPECT_EQ(source().requests().back(), (Request{Request::minimize, 1}));
    ASSERT_TRUE(waitUntil([&] { return editor->isHidden(); }, "the hidden app to be hidden"));
}

TEST_P(ToplevelWorkspaceTest, QuitAsksOnlyTheMainWindowsAndNotAgainWhileItsAnswerIsOpen) {
    // Of the four windows, only 1 and 2 may be asked: this one cannot be closed, and window 4 is a
    // dialog.
    auto palette = window(3, "org.example.Editor");
    palette.closeable = false;
    show({window(1, "org.example.Editor"), window(2, "org.example.Editor"), palette,
          dialogOf(1, window(4, "org.example.Editor"))});
    const auto editor = only("org.example.Editor");
    ASSERT_TRUE(editor->terminate());
    EXPECT_EQ(closeRequests(), (QList<Request>{{Request::close, 1}, {Request::close, 2}}));

    // It asks "Save changes?" and stays.
    show({dialogOf(2, window(5, "org.example.Editor"))});
    // Clears the first two requests, so the check below sees only what the second terminate()
    // sends.
    source().clearRequests();
    EXPECT_TRUE(editor->terminate()) << "the earlier request still stands";
    EXPECT_TRUE(closeRequests().isEmpty()) << "neither its question nor the app is asked again";

    // The person cancelled: asked again, and the other dialog still never.
    close(5);
    ASSERT_TRUE(editor->terminate());
    // With the question gone and both windows still open, the earlier request no longer stands.
    // These two are new requests, since the list was cleared above.
    EXPECT_EQ(closeRequests(), (QList<Request>{{Request::close, 1}, {Request::close, 2}}));
}

// LibreOffice on each desktop, as measured: one process, its windows under several IDs.
TEST_P(ToplevelWorkspaceTest, OneProcesssWindowsUnderSeveralIdsAreOneAppUnderTheInstalledOne) {
    // The windows need the pid of a process that is really running, because an app with a known
    // process ends when that process does.
    ChildProcess program({"sleep", "60"}, {});
    ASSERT_TRUE(program.isRunning());
    const qint32 self = program.pid();
    struct Case {
        const char* what;
        QList<ToplevelWindow> windows;
    };
    auto gtk = [](ToplevelWindow w, const char* id) {
        w.gtkApplicationId = QString::fromLatin1(id);
        return w;
    };
    auto tracked = [](ToplevelWindow w, const char* id) {
        w.compositorAppId = QString::fromLatin1(id);
        return w;
    };
    // The installed id has to win wherever it stands: on the main window, on a second window, on a
    // dialog beside a toolkit id that is not installed, or in the compositor's own answer. That
    // answer counts with or without ".desktop", and it beats org.xfce.mousepad in the last case
    // although that id is installed as well.
    const Case cases[] = {
        {"KWin", {window(1, "org.example.Editor", self), dialogOf(1, window(2, "soffice", self))}},
        {"sway", {window(1, "soffice", self), window(2, "org.example.Editor", self)}},
        {"GNOME, the toolkit's ID on the main window",
         {gtk(window(1, "soffice", self), "org.example.Office"),
          dialogOf(1, window(2, "org.example.Editor", self))}},
        {"GNOME, the shell's own answer",
         {tracked(gtk(window(1, "org.example.Office", self), "org.example.Office"),
                  "org.example.Editor.desktop"),
          dialogOf(1, tracked(window(2, "org.xfce.mousepad", self), "org.example.Editor"))}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts each case with no windows and no apps; show() then builds a new workspace and
        // source.
        workspace_.reset();
        show(c.windows);
        ASSERT_EQ(workspace().runningApplications().size(), 1);
        const auto app = only("org.example.Editor");
        EXPECT_EQ(app->localizedName(), "Editor");
        EXPECT_EQ(app->processIdentifier(), self);
    }
}

TEST_P(ToplevelWorkspaceTest, TheCompositorsOwnAnswerNamesAWindowAlsoWhenItComesLater) {
    auto main = window(1, "soffice");
    main.gtkApplicationId = QStringLiteral("org.example.Office");
    show({main});
    // Until the compositor answers, the toolkit's id names the window ahead of its plain app id,
    // though neither is installed.
    const auto office = only("org.example.Office");

    // Unlike a changed appId, which leaves the window where it is, this answer moves it to another
    // app. The old instance ends and a new one takes its place, so the count stays at one.
    main.compositorAppId = QStringLiteral("org.example.Editor");
    show({main});
    EXPECT_EQ(workspace().runningApplications().size(), 1);
    EXPECT_EQ(only("org.example.Editor")->localizedName(), "Editor");
    EXPECT_TRUE(office->isTerminated());

    // A title changes: the name stays.
    main.title = QStringLiteral("Renamed");
    show({main});
    EXPECT_EQ(workspace().runningApplications().size(), 1);
    EXPECT_TRUE(only("org.example.Editor"));
}

TEST_P(ToplevelWorkspaceTest, AWindowWhoseProcessIsToldLaterIsNoAppUntilThen) {
    ChildProcess program({"sleep", "60"}, {});
    ASSERT_TRUE(program.isRunning());
    const qint32 self = program.pid();
    auto main = window(1, "org.example.Editor", self);
    auto late = window(2, "soffice");
    // Marks the process as still to come. Without it the window would be taken for one with no
    // process and listed at once as an app called "soffice".
    late.processPending = true;
    late.active = true;
    show({main, late});
    const auto editor = only("org.example.Editor");
    EXPECT_EQ(workspace().runningApplications().size(), 1);
    // The waiting window is active but belongs to no app yet, so it must not make the editor
    // active.
    EXPECT_FALSE(editor->isActive());

    late.processIdentifier = self;
    late.processPending = false;
    show({late});
    EXPECT_EQ(workspace().runningApplications().size(), 1);
    EXPECT_TRUE(editor->isActive());
    EXPECT_TRUE(editor->terminate());
    // Window 2 now belongs to the editor, so quitting asks both, although their app ids differ.
    EXPECT_EQ(closeRequests(), (QList<Request>{{Request::close, 1}, {Request::close, 2}}));
}

// While a window waits for its process the whole list is looked at; before and after, only what
// each batch changed, where the source tells it.
TEST_P(ToplevelWorkspaceTest, WindowsComeAndGoWhileAnotherWaitsForItsProcess) {
    ChildProcess program({"sleep", "60"}, {});
    ASSERT_TRUE(program.isRunning());
    const qint32 self = program.pid();
    show({window(1, "org.example.Editor", self)});
    show({window(3, "scratch")});
    const auto scratch = only("scratch");
    auto late = window(2, "soffice");
    late.processPending = true;
    // From here until its process is told, this window waits, and the close and the launch that
    // follow must be noticed all the same.
    show({late});
    close(3);
    EXPECT_TRUE(scratch->isTerminated());
    show({window(4, "org.xfce.mousepad")});
    late.processIdentifier = self;
    late.processPending = false;
    show({late});
    close(4);
    show({window(5, "scratch")});
    QStringList listed;
    for (const auto& app : workspace().runningApplications()) {
        listed.append(app->bundleIdentifier().value_or(""));
    }
    EXPECT_EQ(listed, (QStringList{"org.example.Editor", "scratch"}));
    // An ended app is not brought back: the new window gets a new instance. The test still holds
    // the old one, so its address cannot have been reused and the comparison means something.
    EXPECT_NE(only("scratch"), scratch);
    // "soffice" is missing here, which shows that the waiting window was never listed under its
    // own id, not even for a moment.
    EXPECT_EQ(launchedIds_,
              (QStringList{"org.example.Editor", "scratch", "org.xfce.mousepad", "scratch"}));
    EXPECT_TRUE(only("org.example.Editor")->terminate());
    EXPECT_EQ(closeRequests(), (QList<Request>{{Request::close, 1}, {Request::close, 2}}));
}

TEST_P(ToplevelWorkspaceTest, WithoutAProcessAnAppEndsWithItsLastWindow) {
    show({window(1, "scratch"), window(2, "scratch")});
    const auto scratch = only("scratch");
    close(1);
    EXPECT_FALSE(scratch->isTerminated());
    close(2);
    EXPECT_TRUE(scratch->isTerminated());
    EXPECT_EQ(terminated_[scratch.get()], 1);
    EXPECT_TRUE(workspace().runningApplications().isEmpty());
    // Nothing is left to ask once the app has ended, so the request is refused.
    EXPECT_FALSE(scratch->terminate());
}

TEST_P(ToplevelWorkspaceTest, WithAProcessAnAppEndsWithTheProcess) {
    ChildProcess program({"sleep", "60"}, {});
    ASSERT_TRUE(program.isRunning());
    show({window(1, "org.example.Editor", program.pid())});
    const auto editor = only("org.example.Editor");
    // Stops here if the app is missing, as the lines below use it.
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->processIdentifier(), program.pid());
    EXPECT_TRUE(workspace().memoryFootprint(program.pid()).has_value());

    close(1);
    EXPECT_FALSE(editor->isTerminated()) << "the process may open another window";
    // With no window left the app is still running but no longer regular, which is what keeps it
    // apart from the apps a person sees.
    EXPECT_FALSE(editor->isRegular());
    program.kill();
    // The end of the process is noticed while the event loop turns, so it is waited for and not
    // read right after the kill.
    ASSERT_TRUE(waitUntil([&] { return editor->isTerminated(); }, "the app to end"));
    EXPECT_EQ(terminated_[editor.get()], 1);
    EXPECT_TRUE(workspace().runningApplications().isEmpty());
}

TEST_P(ToplevelWorkspaceTest, LullwicksOwnWindowsAreListedButNeverActedOn) {
    // The window calls itself "lullwick" but carries this process's pid, and so it is listed under
    // the app's own id. hide() and terminate() on it send nothing to the desktop.
    show({window(1, "lullwick", getpid())});
    const auto own = only("app.lullwick.Lullwick");
    own->hide();
    EXPECT_FALSE(own->terminate());
    EXPECT_TRUE(source().requests().isEmpty());
}

TEST_P(ToplevelWorkspaceTest, SightIsTheSourcesAndALostDesktopTakesNoRequest) {
    int changes = 0;
    // Connected before the windows are shown, so the single change counted below also shows that a
    // batch of windows is not a change of sight.
    QObject::connect(&workspace(), &Workspace::sightChanged, [&] { ++changes; });
    show({window(1, "scratch")});
    const auto scratch = only("scratch");
    EXPECT_EQ(workspace().sight(), WorkspaceSight::complete);
    source().setSight(WorkspaceSight::lost);
    EXPECT_EQ(workspace().sight(), WorkspaceSight::lost);
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(scratch->terminate());
    scratch->hide();
    // Neither the refused quit nor hide() reached the source while the desktop was lost.
    EXPECT_TRUE(source().requests().isEmpty());
    EXPECT_FALSE(scratch->isTerminated()) << "the last known state is kept";
}

TEST_P(ToplevelWorkspaceTest, ReadingAsksTheSourceNothing) {
    show({window(1, "org.example.Editor"), window(2, "scratch"),
          dialogOf(1, window(3, "org.example.Editor"))});
    // Taken after the windows are in, so it already includes the calls made to show them. The
    // three passes below must add none, which means that the apps answer from state the workspace
    // already holds.
    const quint64 before = source().callCount();
    for (int pass = 0; pass < 3; ++pass) {
        for (const auto& app : workspace().runningApplications()) {
            (void)app->isRegular();
            (void)app->isActive();
            (void)app->isHidden();
            (void)app->isTerminated();
            (void)app->bundleIdentifier();
            (void)app->localizedName();
            (void)app->processIdentifier();
        }
    }
    EXPECT_EQ(source().callCount(), before);
}

// The measured case of a GTK app on KWin and sway: its window says "mousepad", its process
// owns org.xfce.mousepad on the session bus.
TEST_P(ToplevelWorkspaceTest, AProcessesBusNameNamesItsApp) {
    QTemporaryDir busDir;
    ASSERT_TRUE(busDir.isValid());
    // Starts a private bus, so the test does not depend on the user's session. --nofork keeps the
    // daemon as this child process, and --print-address=1 writes its address to standard output,
    // where it is read below.
    ChildProcess daemon({"dbus-daemon", "--session", "--nofork", "--print-address=1",
                         "--address=unix:dir=" + busDir.path().toStdString()},
                        {});
    ASSERT_TRUE(waitUntil([&] { return daemon.hasOutputLine("unix:"); }, "the private bus"));
    // outputAfter() gives what follows the prefix, so "unix:" is put back to make a full address.
    const std::string address = "unix:" + daemon.outputAfter("unix:");
    // The name has to be owned by a process other than this test, because the window is matched to
    // it by the owner's pid.
    ChildProcess mousepad({LULLWICK_BUS_NAME_OWNER, address, "org.xfce.mousepad"}, {});
    // Waits until the name is really taken; a window shown earlier could find no owner for its
    // process.
    ASSERT_TRUE(waitUntil([&] { return mousepad.hasOutputLine("owned"); }, "the name owned"));
    const QString connectionName = QStringLiteral("toplevel-test");
    {
        // The connection lives in this inner block so that it is gone before disconnectFromBus():
        // Qt keeps a bus connection open while QDBusConnection objects still refer to it.
        const QDBusConnection bus =
            QDBusConnection::connectToBus(QString::fromStdString(address), connectionName);
        ASSERT_TRUE(bus.isConnected());
        // The window is there before the bus has told anything: it waits for the names.
        workspace(std::make_unique<BusNameOwners>(bus));
        show({window(1, "mousepad", mousepad.pid())});
        ASSERT_TRUE(waitUntil([&] { return !workspace().runningApplications().isEmpty(); },
                              "the app to be listed once its bus names are known"));
        const auto app = only("org.xfce.mousepad");
        ASSERT_TRUE(app);
        EXPECT_EQ(app->localizedName(), "Mousepad");
        EXPECT_EQ(launchedIds_, QStringList{"org.xfce.mousepad"}) << "never listed as mousepad";
        // The workspace was given the bus name watcher, which was built on this connection, so it
        // has to go before the connection is closed.
        workspace_.reset();
    }
    QDBusConnection::disconnectFromBus(connectionName);
}

// Bool() runs each test twice, with false and with true, and the names below tell the two runs
// apart in the output.
INSTANTIATE_TEST_SUITE_P(Sources, ToplevelWorkspaceTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "TellingChanges" : "ListOnly";
                         });

} // namespace
