// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChildProcess.h"
#include "Wait.h"
#include "monitor/workspace/model/InstanceModel.h"

#include <QObject>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <tuple>
#include <unistd.h>
#include <vector>

using namespace lullwick;
using namespace lullwick::test;

// Readable failures.
QT_BEGIN_NAMESPACE
void PrintTo(const QStringList& list, std::ostream* out) {
    *out << '{' << list.join(u',').toStdString() << '}';
}
QT_END_NAMESPACE

namespace {

struct FakeActions : WindowActions {
    bool canAct() const override { return reachable; }
    void minimize(const QList<quint64>& windows) override { minimized += windows; }
    qsizetype close(const QList<quint64>& windows) override {
        closed += windows;
        return reachable ? windows.size() : 0;
    }
    bool requestUpdate() override {
        ++updateRequests;
        return promisesUpdates;
    }

    bool reachable = true;
    // A desktop that tells of a window's end only some time after the window's process ended.
    bool promisesUpdates = false;
    int updateRequests = 0;
    QList<quint64> minimized;
    QList<quint64> closed;
};

// A window of `appId`; pid -1 and client 0 unless given.
InstanceWindow window(quint64 id, const char* appId, qint32 pid = -1, quint64 client = 0) {
    // Fields not set here keep their defaults, which the tests take to mean a listed, closeable
    // window of normal type that is not minimised.
    InstanceWindow w;
    w.id = id;
    w.appId = QString::fromLatin1(appId);
    w.processIdentifier = pid;
    w.client = client;
    return w;
}

// Works on a copy, so the caller's window stays as it was. A parent of 0 makes a dialog that
// belongs to no window.
InstanceWindow dialogOf(quint64 parent, InstanceWindow w) {
    w.parent = parent;
    w.normalType = false;
    return w;
}

using Strength = AppIdentity::Strength;

InstanceWindow named(Strength strength, InstanceWindow w) {
    w.strength = strength;
    return w;
}

// A window whose process the desktop has yet to tell.
InstanceWindow pending(InstanceWindow w) {
    w.processPending = true;
    return w;
}

QStringList idsOf(const QList<RunningApplicationPtr>& apps) {
    QStringList ids;
    for (const auto& app : apps) {
        ids.append(app->bundleIdentifier().value_or(QString()));
    }
    return ids;
}

class InstanceModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ensureCoreApplication();
        // The counts go by object and not by app id, so a new instance of the same app starts at
        // zero. Looking up an object that was never reported also gives 0.
        QObject::connect(&model_, &InstanceModel::applicationLaunched,
                         [this](const RunningApplicationPtr& app) { ++launched_[app.get()]; });
        QObject::connect(&model_, &InstanceModel::applicationDeactivated,
                         [this](const RunningApplicationPtr& app) { ++deactivated_[app.get()]; });
        QObject::connect(&model_, &InstanceModel::applicationTerminated,
                         [this](const RunningApplicationPtr& app) { ++terminated_[app.get()]; });
        QObject::connect(&model_, &InstanceModel::runningApplicationsChanged,
                         [this] { ++listChanged_; });
    }

    // Uses EXPECT because GoogleTest's ASSERT macros cannot stand in a function that returns a
    // value. A failure is recorded but the test goes on, with a null pointer if nothing was found.
    RunningApplicationPtr only(const char* appId) const {
        RunningApplicationPtr found;
        for (const auto& app : model_.runningApplications()) {
            if (app->bundleIdentifier() == QString::fromLatin1(appId)) {
                EXPECT_FALSE(found) << "more than one instance of " << appId;
                found = app;
            }
        }
        EXPECT_TRUE(found) << "no instance of " << appId;
        return found;
    }

    FakeActions actions_;
    // Lullwick's own process is none of the test's, so the test's own windows can be acted on.
    InstanceModel model_{actions_, -1};
    std::map<const RunningApplication*, int> launched_;
    std::map<const RunningApplication*, int> deactivated_;
    std::map<const RunningApplication*, int> terminated_;
    int listChanged_ = 0;
};

TEST_F(InstanceModelTest, OneInstancePerProcessOrClientAndAppId) {
    // The test's own process is certain to be alive. The id of an ended one would be treated as no
    // process, and the rows would then test something else.
    const qint32 self = getpid();
    struct Case {
        const char* what;
        QList<InstanceWindow> windows;
        int instances;
    };
    // A window with a live process is grouped by process and app id, one without by client and app
    // id, and one with neither by app id alone. The last row shows that an instance with a process
    // does not take in a window of the same app that has none.
    const Case cases[] = {
        {"two windows of one process and app", {window(1, "a", self), window(2, "a", self)}, 1},
        {"one process, two apps", {window(1, "a", self), window(2, "b", self)}, 2},
        {"no process, one client", {window(1, "a", -1, 7), window(2, "a", -1, 7)}, 1},
        {"no process, two clients", {window(1, "a", -1, 7), window(2, "a", -1, 8)}, 2},
        {"no process nor client: one per app", {window(1, "a"), window(2, "a"), window(3, "b")}, 2},
        {"a process and a client of one app", {window(1, "a", self, 7), window(2, "a", -1, 8)}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A model for each row, so that no instance carries over from the row before.
        FakeActions actions;
        InstanceModel model(actions, -1);
        model.update(c.windows, 0);
        EXPECT_EQ(model.runningApplications().size(), c.instances);
    }
}

// What the person sees as one app, from what LibreOffice's windows say about themselves on each
// desktop (measured), and the cases around it.
TEST_F(InstanceModelTest, TheWindowsOfOneProcessAreOneAppUnderItsSurestId) {
    const qint32 self = getpid();
    const auto installed = [](InstanceWindow w) { return named(Strength::installed, w); };
    const auto toolkit = [](InstanceWindow w) { return named(Strength::toolkit, w); };
    const auto raw = [](InstanceWindow w) { return named(Strength::raw, w); };
    const auto shell = [](InstanceWindow w) { return named(Strength::compositor, w); };
    struct Case {
        const char* what;
        QList<InstanceWindow> windows;
        QStringList apps;
    };
    const Case cases[] = {
        {"KWin: a dialog under a raw ID, of the main window",
         {installed(window(1, "libreoffice-writer", self)),
          dialogOf(1, raw(window(2, "soffice", self)))},
         {"libreoffice-writer"}},
        {"sway: a raw-named window that marks no parent",
         {installed(window(1, "libreoffice-writer", self)), raw(window(2, "soffice", self))},
         {"libreoffice-writer"}},
        {"the raw-named window first",
         {raw(window(1, "soffice", self)), installed(window(2, "libreoffice-writer", self))},
         {"libreoffice-writer"}},
        {"GNOME: the main window by its toolkit ID, its dialog by the installed one",
         {toolkit(window(1, "org.libreoffice", self)),
          dialogOf(1, installed(window(2, "libreoffice-writer", self)))},
         {"libreoffice-writer"}},
        {"GNOME: the shell's answer names what it could not match",
         {toolkit(window(1, "org.libreoffice", self)), shell(window(2, "libreoffice-writer", self)),
          raw(window(3, "soffice", self))},
         {"libreoffice-writer"}},
        {"no installed ID: a toolkit's beats a raw one",
         {raw(window(1, "soffice", self)), toolkit(window(2, "org.libreoffice", self))},
         {"org.libreoffice"}},
        {"of equal IDs, a taskbar window's names the app",
         {dialogOf(0, raw(window(1, "splash", self))), raw(window(2, "soffice", self))},
         {"soffice"}},
        {"two installed apps of one process stay two (Writer and Calc)",
         {installed(window(1, "libreoffice-writer", self)),
          installed(window(2, "libreoffice-calc", self)), raw(window(3, "soffice", self))},
         {"libreoffice-writer", "libreoffice-calc"}},
        {"a dialog another client shows is part of the app of its window",
         {installed(window(1, "a", self)), dialogOf(1, installed(window(2, "portal", -1, 9)))},
         {"a"}},
        {"... and has no say in its name",
         {raw(window(1, "a", self)), dialogOf(1, installed(window(2, "portal", -1, 9)))},
         {"a"}},
        {"a dialog of a dialog",
         {installed(window(1, "a", self)), dialogOf(1, raw(window(2, "b", self))),
          dialogOf(2, raw(window(3, "c", -1, 9)))},
         {"a"}},
        {"raw windows of one client are one app",
         {raw(window(1, "a", -1, 7)), toolkit(window(2, "org.example.B", -1, 7))},
         {"org.example.B"}},
        {"raw windows of no known process nor client stay apart",
         {raw(window(1, "a")), raw(window(2, "b"))},
         {"a", "b"}},
        {"raw windows of two processes stay apart",
         {installed(window(1, "a", self)), raw(window(2, "b", -1, 7))},
         {"a", "b"}},
        {"a window whose process is yet to be told is no app",
         {installed(window(1, "a", self)), pending(raw(window(2, "soffice")))},
         {"a"}},
        {"... nor are its dialogs",
         {pending(raw(window(1, "soffice"))), dialogOf(1, installed(window(2, "a", self)))},
         {}},
        {"... but as a dialog of a known window it is part of that app",
         {installed(window(1, "a", self)), dialogOf(1, pending(raw(window(2, "soffice"))))},
         {"a"}},
        {"a loop of dialogs is no window's end",
         {dialogOf(2, installed(window(1, "a", self))),
          dialogOf(1, installed(window(2, "a", self)))},
         {"a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeActions actions;
        InstanceModel model(actions, -1);
        model.update(c.windows, 0);
        EXPECT_EQ(idsOf(model.runningApplications()), c.apps);
    }
}

TEST_F(InstanceModelTest, ATwoIdAppQuitsByItsMainWindowAndItsDialogKeepsItInFront) {
    const qint32 self = getpid();
    const QList<InstanceWindow> windows{
        window(1, "small", self, 0),
        named(Strength::installed, window(2, "libreoffice-writer", self, 5)),
        dialogOf(2, named(Strength::raw, window(3, "soffice", self, 5))),
    };
    // Two processes in one test: the small app is the test's, Writer is told apart by client.
    QList<InstanceWindow> split = windows;
    split[1].processIdentifier = -1;
    split[2].processIdentifier = -1;
    model_.update(split, 1);
    const auto small = only("small");
    const auto writer = only("libreoffice-writer");
    EXPECT_EQ(model_.runningApplications().size(), 2);

    ASSERT_TRUE(writer->terminate());
    EXPECT_EQ(actions_.closed, QList<quint64>{2});
    writer->hide();
    EXPECT_EQ(actions_.minimized, QList<quint64>{2});

    // The dialog in front: Writer is, no app of its own.
    model_.update(split, 3);
    EXPECT_TRUE(writer->isActive());
    EXPECT_FALSE(small->isActive());
    EXPECT_EQ(model_.runningApplications().size(), 2);
}

TEST_F(InstanceModelTest, ASurerIdThatComesLaterNamesTheAppForAsLongAsItRuns) {
    const qint32 self = getpid();
    const InstanceWindow main = named(Strength::toolkit, window(1, "org.libreoffice", self));
    const InstanceWindow tip =
        dialogOf(1, named(Strength::installed, window(2, "libreoffice-writer", self)));
    model_.update({main}, 0);
    const auto first = only("org.libreoffice");

    model_.update({main, tip}, 0);
    const auto writer = only("libreoffice-writer");
    EXPECT_EQ(model_.runningApplications().size(), 1);
    EXPECT_TRUE(first->isTerminated());
    EXPECT_EQ(terminated_[first.get()], 1);
    EXPECT_EQ(launched_[writer.get()], 1);

    // The dialog that named it closes: the app keeps its name and its object.
    model_.update({main}, 0);
    EXPECT_EQ(idsOf(model_.runningApplications()), QStringList{"libreoffice-writer"});
    EXPECT_EQ(only("libreoffice-writer"), writer);
    EXPECT_FALSE(writer->isTerminated());
    EXPECT_TRUE(writer->isRegular());
}

// KWin gives the focus to the question an app asks in answer to a quit request: the person did
// not turn to it, so the app they had in front stays in front, until they turn to the app.
TEST_F(InstanceModelTest, AQuestionThatTakesTheFocusByItselfMovesNoFront) {
    const qint32 self = getpid();
    const InstanceWindow small = window(1, "small", self);
    InstanceWindow main = named(Strength::installed, window(2, "libreoffice-writer", -1, 5));
    const InstanceWindow question = dialogOf(2, named(Strength::raw, window(3, "soffice", -1, 5)));
    model_.update({small, main}, 1);
    const auto front = only("small");
    const auto writer = only("libreoffice-writer");
    ASSERT_TRUE(writer->terminate());

    // It appears, and in a later batch the desktop gives it the focus.
    model_.update({small, main, question}, 1);
    model_.update({small, main, question}, 3);
    EXPECT_TRUE(front->isActive());
    EXPECT_FALSE(writer->isActive());
    EXPECT_EQ(deactivated_[front.get()], 0);

    // The person turns to the app's window, and back to the question: now they are at it.
    model_.update({small, main, question}, 2);
    EXPECT_TRUE(writer->isActive());
    EXPECT_FALSE(front->isActive());
    model_.update({small, main, question}, 3);
    EXPECT_TRUE(writer->isActive());

    // A question the focus came to after the person was elsewhere is theirs too.
    model_.update({small, main}, 1);
    ASSERT_TRUE(writer->terminate());
    const InstanceWindow second = dialogOf(2, named(Strength::raw, window(4, "soffice", -1, 5)));
    model_.update({small, main, second}, 1);
    model_.update({small, main, second}, 2);
    model_.update({small, main, second}, 4);
    EXPECT_TRUE(writer->isActive());
}

// A window that is no answer to a quit request brings its app to the front as always.
TEST_F(InstanceModelTest, AWindowThatAppearsInFrontMovesTheFront) {
    const qint32 self = getpid();
    model_.update({window(1, "small", self), window(2, "other", -1, 5)}, 1);
    const auto other = only("other");
    model_.update({window(1, "small", self), window(2, "other", -1, 5),
                   dialogOf(2, window(3, "other", -1, 5))},
                  3);
    EXPECT_TRUE(other->isActive());
    EXPECT_FALSE(only("small")->isActive());
}

TEST_F(InstanceModelTest, AWindowWhoseProcessIsToldLaterJoinsItsAppThen) {
    const qint32 self = getpid();
    const InstanceWindow main = named(Strength::installed, window(1, "libreoffice-writer", self));
    InstanceWindow dialog = pending(named(Strength::raw, window(2, "soffice")));
    model_.update({main, dialog}, 2);
    const auto writer = only("libreoffice-writer");
    EXPECT_EQ(model_.runningApplications().size(), 1);
    // Not known to be another app's: the front stays where it was.
    EXPECT_FALSE(writer->isActive());

    dialog.processIdentifier = self;
    model_.update({main, dialog}, 2);
    EXPECT_EQ(model_.runningApplications().size(), 1);
    EXPECT_TRUE(writer->isActive());
    writer->hide();
    EXPECT_EQ(actions_.minimized, (QList<quint64>{1, 2}));
}

TEST_F(InstanceModelTest, RegularAndHiddenFollowTheTaskbarWindows) {
    struct Case {
        const char* what;
        QList<InstanceWindow> windows;
        bool regular;
        bool hidden;
    };
    auto minimized = [](InstanceWindow w) {
        w.minimized = true;
        return w;
    };
    auto skipping = [](InstanceWindow w) {
        w.skipTaskbar = true;
        return w;
    };
    auto unlisted = [](InstanceWindow w) {
        w.listed = false;
        return w;
    };
    // What decides is the set of listed windows of normal type that do not skip the taskbar. An
    // app is regular if it has one, and hidden if it has one and all of them are minimised. So the
    // dialog on its own gives neither, and the visible dialog beside a minimised window does not
    // count against hidden.
    const Case cases[] = {
        {"a normal window", {window(1, "a")}, true, false},
        {"only a dialog", {dialogOf(0, window(1, "a"))}, false, false},
        {"skips the taskbar", {skipping(window(1, "a"))}, false, false},
        {"every taskbar window minimised",
         {minimized(window(1, "a")), minimized(window(2, "a"))},
         true,
         true},
        {"one of two minimised", {minimized(window(1, "a")), window(2, "a")}, true, false},
        {"a visible dialog does not keep it from hidden",
         {minimized(window(1, "a")), dialogOf(1, window(2, "a"))},
         true,
         true},
        {"a window no longer listed counts for nothing",
         {window(1, "a"), unlisted(window(2, "a"))},
         true,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeActions actions;
        InstanceModel model(actions, -1);
        model.update(c.windows, 0);
        ASSERT_EQ(model.runningApplications().size(), 1);
        const auto app = model.runningApplications().front();
        EXPECT_EQ(app->isRegular(), c.regular);
        EXPECT_EQ(app->isHidden(), c.hidden);
    }
}

TEST_F(InstanceModelTest, TheFrontMovesWithTheActiveWindowAndItsDialogs) {
    const QList<InstanceWindow> windows{window(1, "a"), window(2, "b"),
                                        dialogOf(2, window(3, "c"))};
    model_.update(windows, 1);
    const auto a = only("a");
    const auto b = only("b");
    EXPECT_TRUE(a->isActive());
    EXPECT_FALSE(b->isActive());
    // A dialog that calls itself another app is part of the app of its window.
    EXPECT_EQ(model_.runningApplications().size(), 2);

    // The dialog in front: its window's app is in front.
    model_.update(windows, 3);
    EXPECT_FALSE(a->isActive());
    EXPECT_TRUE(b->isActive());
    EXPECT_EQ(deactivated_[a.get()], 1);

    // No window in front: the front stays.
    model_.update(windows, 0);
    EXPECT_TRUE(b->isActive());
    EXPECT_EQ(deactivated_[b.get()], 0);

    // An unlisted front window known only by the window it is a dialog of.
    model_.update(windows, 99, 1);
    EXPECT_TRUE(a->isActive());
    EXPECT_FALSE(b->isActive());
    EXPECT_EQ(deactivated_[b.get()], 1);

    // Something that is no app's window: nobody is in front.
    model_.update(windows, 99);
    EXPECT_FALSE(a->isActive());
    EXPECT_EQ(deactivated_[a.get()], 2);
}

TEST_F(InstanceModelTest, InstancesWithoutProcessLiveAsLongAsTheirWindows) {
    model_.update({window(1, "a", -1, 7)}, 0);
    const auto app = only("a");
    EXPECT_EQ(launched_[app.get()], 1);
    EXPECT_EQ(listChanged_, 1);
    EXPECT_EQ(app->processIdentifier(), -1);

    model_.update({window(1, "a", -1, 7), window(2, "a", -1, 7)}, 1);
    EXPECT_EQ(model_.runningApplications().size(), 1);
    EXPECT_EQ(only("a"), app) << "the same object for the same instance";
    EXPECT_EQ(listChanged_, 1) << "a second window changes nothing in the list";

    // Left the desktop's list but not destroyed: still alive, not regular.
    auto unlisted = window(1, "a", -1, 7);
    unlisted.listed = false;
    model_.update({unlisted}, 0);
    EXPECT_FALSE(app->isTerminated());
    EXPECT_FALSE(app->isRegular());

    model_.update({}, 0);
    EXPECT_TRUE(app->isTerminated());
    // It had been in front since the second update, and the updates with 0 left it there. Ending
    // must clear that.
    EXPECT_FALSE(app->isActive());
    EXPECT_EQ(terminated_[app.get()], 1);
    EXPECT_TRUE(model_.runningApplications().isEmpty());
    // One change for the start and one for the end. The second window and the unlisting in between
    // do not touch the list of apps.
    EXPECT_EQ(listChanged_, 2);
    EXPECT_FALSE(app->terminate());

    // An unlisted window alone starts nothing.
    model_.update({unlisted}, 0);
    EXPECT_TRUE(model_.runningApplications().isEmpty());
}

TEST_F(InstanceModelTest, AProcessEndsWhenItsPidfdSaysSo) {
    // A real process is needed, since its end is reported by the system. It sleeps far longer than
    // the test takes, so it ends when the test kills it.
    ChildProcess program({"sleep", "60"}, {});
    ASSERT_TRUE(program.isRunning());
    const qint32 pid = program.pid();
    model_.update({window(1, "a", pid, 7), window(2, "b", pid, 7)}, 1);
    const auto a = only("a");
    const auto b = only("b");
    // Stops here if either is missing, as the lines below use both pointers.
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->processIdentifier(), pid);

    // Windows stay when their process has no windows left: it may open more.
    model_.update({}, 0);
    EXPECT_FALSE(a->isTerminated());
    EXPECT_FALSE(a->isRegular());

    // Its windows come back, and are left behind when it ends.
    model_.update({window(1, "a", pid, 7)}, 1);
    program.kill();
    // The end arrives some time after the kill, so the test has to wait for it. "b" has no window
    // left by then and must end all the same, because both share the process.
    ASSERT_TRUE(waitUntil([&] { return a->isTerminated() && b->isTerminated(); },
                          "both instances of the process to end"));
    EXPECT_EQ(terminated_[a.get()], 1);
    // The one report comes from the end of the process. The update without windows had not taken
    // the front away.
    EXPECT_EQ(deactivated_[a.get()], 1);
    const auto left = only("a");
    ASSERT_TRUE(left);
    // Window 1 is still open after its process ended, so a new instance without a process takes it
    // over. The old object stays terminated and is not revived.
    EXPECT_NE(left, a);
    EXPECT_EQ(left->processIdentifier(), -1) << "the id of an ended process is nobody's";
    EXPECT_EQ(launched_[left.get()], 1);

    // A later window of the same client, or the same window again, never takes the id back.
    model_.update({window(1, "a", pid, 7), window(3, "a", pid, 7)}, 0);
    EXPECT_EQ(model_.runningApplications().size(), 1);
    EXPECT_EQ(only("a"), left);
    // adoptProcess() gives back the id it accepts, or -1. For this client the ended process stays
    // refused.
    EXPECT_EQ(model_.adoptProcess(pid, 7), -1);
}

// The desktop removes a client's windows only once it noticed the client gone, which may be
// after the kernel told us the process ended: the end waits for the update that removes them.
TEST_F(InstanceModelTest, AnEndThatComesBeforeItsWindowsGoIsAppliedWithTheirRemoval) {
    actions_.promisesUpdates = true;
    ChildProcess program({"sleep", "60"}, {});
    ASSERT_TRUE(program.isRunning());
    const qint32 pid = program.pid();
    model_.update({window(1, "a", pid, 7), window(2, "a", pid, 7), window(3, "b", -1, 8)}, 1);
    const auto a = only("a");
    ASSERT_TRUE(a && a->isActive());
    EXPECT_EQ(listChanged_, 1);

    program.kill();
    ASSERT_TRUE(waitUntil([&] { return actions_.updateRequests > 0 || a->isTerminated(); },
                          "the model to learn that the process ended"));
    test::processEvents();
    EXPECT_EQ(actions_.updateRequests, 1);
    EXPECT_FALSE(a->isTerminated()) << "its windows are still listed";
    EXPECT_EQ(model_.runningApplications().size(), 2);
    EXPECT_EQ(listChanged_, 1);

    // The update that brings the windows' removal ends the instance, once, and nothing else
    // comes of its windows.
    model_.update({window(3, "b", -1, 8)}, 0);
    EXPECT_TRUE(a->isTerminated());
    EXPECT_EQ(terminated_[a.get()], 1);
    EXPECT_EQ(deactivated_[a.get()], 1);
    EXPECT_EQ(launched_.size(), 2U) << "no instance was made of the ended process's windows";
    EXPECT_EQ(listChanged_, 2);
    ASSERT_EQ(model_.runningApplications().size(), 1);
    EXPECT_EQ(model_.runningApplications().front()->bundleIdentifier(), QStringLiteral("b"));
    EXPECT_EQ(model_.adoptProcess(pid, 9), -1) << "the id of an ended process is nobody's";
}

TEST_F(InstanceModelTest, WindowsAChildKeepsFormAnInstanceOnceTheHeldEndIsDue) {
    actions_.promisesUpdates = true;
    ChildProcess program({"sleep", "60"}, {});
    ASSERT_TRUE(program.isRunning());
    const qint32 pid = program.pid();
    model_.update({window(1, "a", pid, 7)}, 0);
    const auto a = only("a");
    ASSERT_TRUE(a);

    program.kill();
    ASSERT_TRUE(waitUntil([&] { return actions_.updateRequests == 1; },
                          "the model to ask for an update once the process ended"));
    // The update still lists the window: the end waits on, for a desktop that lags.
    model_.update({window(1, "a", pid, 7)}, 0);
    EXPECT_FALSE(a->isTerminated());

    ASSERT_TRUE(waitUntil([&] { return a->isTerminated(); }, "the held end to come all the same",
                          std::chrono::milliseconds(InstanceModel::heldEndLimit * 5)));
    EXPECT_EQ(terminated_[a.get()], 1);
    const auto left = only("a");
    ASSERT_TRUE(left);
    EXPECT_NE(left, a);
    EXPECT_EQ(left->processIdentifier(), -1);
    EXPECT_EQ(launched_[left.get()], 1);
}

TEST_F(InstanceModelTest, AnEndWithNoWindowListedIsAppliedAtOnce) {
    actions_.promisesUpdates = true;
    ChildProcess program({"sleep", "60"}, {});
    ASSERT_TRUE(program.isRunning());
    const qint32 pid = program.pid();
    model_.update({window(1, "a", pid, 7)}, 0);
    const auto a = only("a");
    model_.update({}, 0);
    ASSERT_TRUE(a && !a->isTerminated());

    program.kill();
    ASSERT_TRUE(waitUntil([&] { return a->isTerminated(); }, "the process to end"));
    EXPECT_EQ(actions_.updateRequests, 0)
        << "nothing of it is listed, so there is nothing to wait for";
    EXPECT_TRUE(model_.runningApplications().isEmpty());
}

TEST_F(InstanceModelTest, AProcessThatAlreadyEndedIsNone) {
    ChildProcess program({"true"}, {});
    // The program must be over before its id is offered, or the model could still find it alive.
    ASSERT_TRUE(waitUntil([&] { return !program.isRunning(); }, "the program to end"));
    EXPECT_EQ(model_.adoptProcess(program.pid()), -1);
    model_.update({window(1, "a", program.pid())}, 0);
    // The window still gets an instance, just one without a process.
    EXPECT_EQ(only("a")->processIdentifier(), -1);
    EXPECT_EQ(model_.adoptProcess(-1), -1);
    EXPECT_EQ(model_.adoptProcess(getpid()), getpid());
}

TEST_F(InstanceModelTest, HideMinimisesEveryTaskbarWindow) {
    auto skipping = window(3, "a");
    skipping.skipTaskbar = true;
    model_.update({window(1, "a"), window(2, "a"), skipping, dialogOf(1, window(4, "a"))}, 0);
    only("a")->hide();
    // Window 3 skips the taskbar and window 4 is a dialog, so neither is named in the request.
    EXPECT_EQ(actions_.minimized, (QList<quint64>{1, 2}));
}

TEST_F(InstanceModelTest, NothingIsSentToOwnProcessAnEndedAppOrAnUnreachableDesktop) {
    FakeActions actions;
    // Unlike the fixture's model, this one is told that the test's process is its own, which makes
    // "own" the app it must leave alone.
    InstanceModel model(actions, getpid());
    model.update({window(1, "own", getpid()), window(2, "other")}, 0);
    const auto apps = model.runningApplications();
    ASSERT_EQ(apps.size(), 2);
    // Relies on the apps being listed in the order of their windows.
    const auto own = apps[0];
    const auto other = apps[1];
    own->hide();
    EXPECT_FALSE(own->terminate());
    EXPECT_TRUE(actions.minimized.isEmpty());
    EXPECT_TRUE(actions.closed.isEmpty());

    actions.reachable = false;
    other->hide();
    EXPECT_FALSE(other->terminate());
    EXPECT_TRUE(actions.minimized.isEmpty());
    EXPECT_TRUE(actions.closed.isEmpty());

    // Reachable again, so that the refusals below can come only from the app having ended.
    actions.reachable = true;
    model.update({window(1, "own", getpid())}, 0);
    ASSERT_TRUE(other->isTerminated());
    other->hide();
    EXPECT_FALSE(other->terminate());
    EXPECT_TRUE(actions.closed.isEmpty());
}

TEST_F(InstanceModelTest, QuitAsksOnlyTheMainWindows) {
    auto noClose = window(3, "a");
    noClose.closeable = false;
    // Not of normal type but without a parent, so it still counts as a main window.
    auto typedMain = window(5, "a");
    typedMain.normalType = false;
    // Window 6 names a parent that is not the app's own: it is a main window of its own.
    model_.update({window(1, "a"), window(2, "a"), noClose, dialogOf(1, window(4, "a")), typedMain,
                   dialogOf(77, window(6, "a")), window(9, "b")},
                  0);
    EXPECT_TRUE(only("a")->terminate());
    // Window 3 cannot be closed, window 4 is a dialog of window 1, and window 9 belongs to "b".
    EXPECT_EQ(actions_.closed, (QList<quint64>{1, 2, 5, 6}));
}

TEST_F(InstanceModelTest, QuitIsRefusedWhenNoMainWindowCanClose) {
    auto noClose = window(1, "a");
    noClose.closeable = false;
    model_.update({noClose, dialogOf(1, window(2, "a"))}, 0);
    // With nobody to ask, the request fails. The dialog is not asked in place of its main window.
    EXPECT_FALSE(only("a")->terminate());
    EXPECT_TRUE(actions_.closed.isEmpty());
}

TEST_F(InstanceModelTest, NotAskedAgainWhileItsAnswerIsOpen) {
    // A dialog that was open before the request is no answer to it.
    const auto find = dialogOf(1, window(2, "a"));
    model_.update({window(1, "a"), find}, 0);
    const auto app = only("a");
    ASSERT_TRUE(app->terminate());
    EXPECT_EQ(actions_.closed, QList<quint64>{1});

    ASSERT_TRUE(app->terminate()) << "no answer yet: asked again";
    EXPECT_EQ(actions_.closed, (QList<quint64>{1, 1}));

    // "Save changes?" appears.
    const auto save = dialogOf(1, window(3, "a"));
    model_.update({window(1, "a"), find, save}, 3);
    actions_.closed.clear();
    EXPECT_TRUE(app->terminate()) << "the earlier request still stands before the person";
    EXPECT_TRUE(app->terminate());
    EXPECT_TRUE(actions_.closed.isEmpty()) << "neither the question nor the app is asked again";

    // Another app's dialog is no answer of this one.
    model_.update({window(1, "a"), find, window(8, "b"), dialogOf(8, window(9, "b"))}, 1);
    EXPECT_TRUE(only("b")->terminate());
    EXPECT_EQ(actions_.closed, QList<quint64>{8});
    actions_.closed.clear();

    // The person cancelled: asked again as before, and again not while the new answer is open.
    EXPECT_TRUE(app->terminate());
    EXPECT_EQ(actions_.closed, QList<quint64>{1});
    auto untyped = window(4, "a");
    untyped.normalType = false;
    model_.update({window(1, "a"), find, untyped}, 4);
    actions_.closed.clear();
    EXPECT_TRUE(app->terminate()) << "an answer of a dialog type, without a parent";
    EXPECT_TRUE(actions_.closed.isEmpty());

    // Cancelled again; this answer comes as a plain window, as sway 1.10 and later show a
    // question: neither it nor the window asked before is asked again while it is open.
    model_.update({window(1, "a"), find}, 1);
    EXPECT_TRUE(app->terminate());
    EXPECT_EQ(actions_.closed, QList<quint64>{1});
    model_.update({window(1, "a"), find, window(5, "a")}, 5);
    actions_.closed.clear();
    EXPECT_TRUE(app->terminate()) << "an answer that looks like a main window";
    EXPECT_TRUE(actions_.closed.isEmpty());
    // Another instance's new window is no answer of this one.
    model_.update({window(1, "a"), find, window(10, "b")}, 1);
    EXPECT_TRUE(app->terminate());
    EXPECT_EQ(actions_.closed, QList<quint64>{1});
}

TEST_F(InstanceModelTest, AnObjectReflectsLaterChanges) {
    model_.update({window(1, "a")}, 0);
    const auto app = only("a");
    EXPECT_FALSE(app->isHidden());
    auto hidden = window(1, "a");
    hidden.minimized = true;
    model_.update({hidden}, 0);
    EXPECT_TRUE(app->isHidden());
    // The held object changed in place: the second update found the same instance and reported no
    // new start.
    EXPECT_EQ(launched_[app.get()], 1);
}

// A backend that tells only what changed gets what one that tells every window gets.
TEST_F(InstanceModelTest, ChangesAppliedOneByOneMakeTheSameAppsAsTheWholeList) {
    using Summary = std::tuple<QString, qint32, bool, bool, bool>;
    auto summary = [](const InstanceModel& model) {
        std::vector<Summary> apps;
        for (const auto& app : model.runningApplications()) {
            apps.emplace_back(app->bundleIdentifier().value_or(QString()), app->processIdentifier(),
                              app->isRegular(), app->isHidden(), app->isActive());
        }
        std::sort(apps.begin(), apps.end());
        return apps;
    };
    std::mt19937 random(28);
    auto pick = [&random](int below) {
        return std::uniform_int_distribution<int>(0, below - 1)(random);
    };
    // Every instance is kept, so that none is counted under another's address.
    std::vector<RunningApplicationPtr> held;
    QObject::connect(&model_, &InstanceModel::applicationLaunched,
                     [&held](const RunningApplicationPtr& app) { held.push_back(app); });
    std::map<quint64, InstanceWindow> windows;
    for (int step = 0; step < 400; ++step) {
        SCOPED_TRACE(step);
        QList<InstanceWindow> changed;
        QList<quint64> removed;
        for (int n = 1 + pick(3); n > 0; --n) {
            const quint64 id = 1 + static_cast<quint64>(pick(30));
            if (windows.contains(id) && pick(3) == 0) {
                windows.erase(id);
                changed.removeIf([id](const InstanceWindow& w) { return w.id == id; });
                removed.append(id);
                continue;
            }
            InstanceWindow w = window(id, "a", -1, 1 + static_cast<quint64>(pick(3)));
            w.appId = QString(QChar(u'a' + pick(4)));
            w.minimized = pick(2) == 0;
            w.skipTaskbar = pick(5) == 0;
            w.parent = pick(4) == 0 ? 1 + static_cast<quint64>(pick(30)) : 0;
            windows[id] = w;
            changed.append(w);
        }
        // Once in a while a window is told again unchanged, or one never given goes.
        if (!windows.empty() && pick(4) == 0) {
            changed.append(windows.begin()->second);
        }
        if (pick(4) == 0) {
            removed.append(1000 + static_cast<quint64>(step));
        }
        const quint64 front = windows.empty() || pick(5) == 0
                                  ? 999
                                  : std::next(windows.begin(), pick(int(windows.size())))->first;
        model_.change(changed, removed, front);

        QList<InstanceWindow> all;
        for (const auto& [id, w] : windows) {
            all.append(w);
        }
        FakeActions actions;
        InstanceModel whole(actions, -1);
        whole.update(all, front);
        ASSERT_EQ(summary(model_), summary(whole));
    }
    int ended = 0;
    for (const auto& [app, count] : terminated_) {
        EXPECT_EQ(count, 1) << "an instance ends once";
        ended += count;
    }
    for (const auto& [app, count] : launched_) {
        EXPECT_EQ(count, 1) << "an instance is launched once";
    }
    EXPECT_EQ(launched_.size(),
              static_cast<std::size_t>(ended) + model_.runningApplications().size());
}

// An update that touches a handful of owners and one that touches a crowd of them (a desktop's
// first read) name each owner's app alike.
class InstanceModelOwnersTest : public InstanceModelTest,
                                public ::testing::WithParamInterface<int> {};

TEST_P(InstanceModelOwnersTest, EachOwnersAppTakesItsSurestIdHoweverManyOwnersChange) {
    const int owners = GetParam();
    auto ofOwner = [](int owner, int nth, Strength strength, const QString& appId) {
        InstanceWindow w = named(strength, window(static_cast<quint64>(owner * 10 + nth), "", -1,
                                                  static_cast<quint64>(100 + owner)));
        w.appId = appId;
        return w;
    };
    QStringList expected;
    QList<InstanceWindow> first;
    for (int owner = 0; owner < owners; ++owner) {
        const QString app = QStringLiteral("app%1").arg(owner);
        // The raw-named window comes first: only the owner's surest window can name the app.
        first.append(ofOwner(owner, 1, Strength::raw, QStringLiteral("raw%1").arg(owner)));
        first.append(ofOwner(owner, 2, Strength::installed, app));
        expected.append(app);
    }
    model_.update(first, 0);
    EXPECT_EQ(idsOf(model_.runningApplications()), expected);

    // A window more of each owner, all in one change, and one window each gone.
    QList<InstanceWindow> more;
    QList<quint64> removed;
    for (int owner = 0; owner < owners; ++owner) {
        more.append(ofOwner(owner, 3, Strength::toolkit, QStringLiteral("kit%1").arg(owner)));
        removed.append(static_cast<quint64>(owner * 10 + 1));
    }
    model_.change(more, removed, 0);
    EXPECT_EQ(idsOf(model_.runningApplications()), expected);
    for (int owner = 0; owner < owners; ++owner) {
        EXPECT_TRUE(only(qPrintable(QStringLiteral("app%1").arg(owner)))->isRegular());
    }
    EXPECT_EQ(static_cast<int>(launched_.size()), owners);
    EXPECT_TRUE(terminated_.empty());
}

INSTANTIATE_TEST_SUITE_P(HandfulAndCrowd, InstanceModelOwnersTest, ::testing::Values(2, 40));

TEST_F(InstanceModelTest, AChangeOfOneWindowLeavesTheOtherInstancesAlone) {
    model_.update({window(1, "a", -1, 7), window(2, "b", -1, 8), window(3, "b", -1, 8)}, 1);
    const auto a = only("a");
    const auto b = only("b");
    const int changes = listChanged_;

    auto hidden = window(2, "b", -1, 8);
    hidden.minimized = true;
    model_.change({hidden}, {}, 1);
    EXPECT_FALSE(b->isHidden()) << "one of its two windows is still shown";
    model_.change({}, {3}, 1);
    EXPECT_TRUE(b->isHidden());
    EXPECT_EQ(listChanged_, changes);

    // A window that takes another app ID leaves its instance, which ends without windows.
    auto renamed = window(1, "c", -1, 7);
    model_.change({renamed}, {}, 1);
    EXPECT_TRUE(a->isTerminated());
    EXPECT_TRUE(only("c")->isActive());
    EXPECT_EQ(deactivated_[a.get()], 1);
    EXPECT_EQ(launched_.size(), 3U);

    // A window that left the list keeps its instance alive, and is counted to it again.
    auto unlisted = window(2, "b", -1, 8);
    unlisted.listed = false;
    model_.change({unlisted}, {}, 1);
    EXPECT_FALSE(b->isTerminated());
    EXPECT_FALSE(b->isRegular());
    model_.change({window(2, "b", -1, 8)}, {}, 1);
    EXPECT_TRUE(b->isRegular());
    EXPECT_FALSE(b->isHidden());
    EXPECT_EQ(only("b"), b);
}

} // namespace
