// SPDX-License-Identifier: GPL-3.0-or-later
// GnomeShellToplevelSource against a stand-in extension and shell on a private session bus:
// the order of lists and change signals, what it says for each way the extension can be
// missing, and the calls it sends. The real shell is in test_GnomeShellToplevelSource.
#include "PrivateSessionBus.h"
#include "Wait.h"
#include "monitor/workspace/gnome/GnomeShellToplevelSource.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusVirtualObject>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

// One window as the extension sends it.
struct WireWindow {
    // The defaults describe an ordinary open window without a parent, so a test sets just the
    // fields it is about. The fields stand in the order in which they are sent.
    quint64 id = 0;
    qint32 pid = 0;
    QString appId;
    QString gtkApplicationId;
    QString sandboxAppId;
    QString title;
    QString type = QStringLiteral("normal");
    quint64 parent = 0;
    bool skipTaskbar = false;
    bool minimized = false;
    bool focused = false;
    bool closeable = true;
};

// Qt derives the D-Bus type from the calls made here, in this order: (tissssstbbbb), that is ID,
// pid, five strings, the parent and four booleans. Moving a field changes the message, and the
// source would no longer recognise it.
QDBusArgument& operator<<(QDBusArgument& argument, const WireWindow& w) {
    argument.beginStructure();
    argument << w.id << w.pid << w.appId << w.gtkApplicationId << w.sandboxAppId << w.title
             << w.type << w.parent << w.skipTaskbar << w.minimized << w.focused << w.closeable;
    argument.endStructure();
    return argument;
}

// The tests just send these values, but qDBusRegisterMetaType requires both directions. The order
// has to mirror the writing operator.
const QDBusArgument& operator>>(const QDBusArgument& argument, WireWindow& w) {
    argument.beginStructure();
    argument >> w.id >> w.pid >> w.appId >> w.gtkApplicationId >> w.sandboxAppId >> w.title >>
        w.type >> w.parent >> w.skipTaskbar >> w.minimized >> w.focused >> w.closeable;
    argument.endStructure();
    return argument;
}

// The same in the newer form: the shell's own app for the window follows.
struct WireWindow2 {
    // Held as a member for convenience. On the bus the fields are not nested, as the operators
    // below show.
    WireWindow window;
    QString shellAppId;
};

// The fields are written out one by one because streaming w2.window would open a structure within
// the structure, ((tissssstbbbb)s). The newer form is flat, with the shell's app as a thirteenth
// field: (tissssstbbbbs).
QDBusArgument& operator<<(QDBusArgument& argument, const WireWindow2& w2) {
    const WireWindow& w = w2.window;
    argument.beginStructure();
    argument << w.id << w.pid << w.appId << w.gtkApplicationId << w.sandboxAppId << w.title
             << w.type << w.parent << w.skipTaskbar << w.minimized << w.focused << w.closeable
             << w2.shellAppId;
    argument.endStructure();
    return argument;
}

// Reads the flat form back into the nested member, in the order of the writing operator.
const QDBusArgument& operator>>(const QDBusArgument& argument, WireWindow2& w2) {
    WireWindow& w = w2.window;
    argument.beginStructure();
    argument >> w.id >> w.pid >> w.appId >> w.gtkApplicationId >> w.sandboxAppId >> w.title >>
        w.type >> w.parent >> w.skipTaskbar >> w.minimized >> w.focused >> w.closeable >>
        w2.shellAppId;
    argument.endStructure();
    return argument;
}

} // namespace

// The macro specialises a Qt template and must stand at global scope, which is why the wire types
// live outside lullwick::test. QVariant::fromValue needs it to carry them.
Q_DECLARE_METATYPE(WireWindow)
Q_DECLARE_METATYPE(WireWindow2)

namespace lullwick::test {
namespace {

const QString kPath = QStringLiteral("/app/lullwick/Shell");
// Both forms are served on the same object path, so the interface name alone tells which form a
// call or signal uses.
const QString kInterface = QStringLiteral("app.lullwick.Shell.Windows1");
const QString kInterface2 = QStringLiteral("app.lullwick.Shell.Windows2");

// An ordinary window with a set app ID. The tests tell windows apart by ID and title, and the pid
// matters just where a field check names it.
WireWindow wire(quint64 id, const char* title, qint32 pid = 100) {
    WireWindow w;
    w.id = id;
    w.pid = pid;
    w.appId = QStringLiteral("org.example.App");
    w.title = QString::fromLatin1(title);
    return w;
}

// The extension's object: List answers wait until the test sends them; the window requests
// are recorded and answered at once.
class StandInExtension : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        // An extension of an earlier release speaks only the older form.
        if (message.interface() != kInterface &&
            (!speaksNewest || message.interface() != kInterface2)) {
            // A declined call is kept in neither list. With speaksNewest off, what the tests find
            // recorded is therefore what came in the older form.
            return false;
        }
        if (message.member() == QLatin1String("List")) {
            // Stops Qt from answering on its own when this function returns. The message is kept
            // because the later reply has to be made from it.
            message.setDelayedReply(true);
            lists.append(message);
            return true;
        }
        // Whatever is not List lands here, known method or not, so a test can check the exact
        // sequence of requests the source made.
        requests.append(message);
        connection.send(message.createReply());
        return true;
    }

    // Off by default, so tests that say nothing about it run in the older form and can use
    // answerList and signalChange.
    bool speaksNewest = false;
    // Unanswered List calls, oldest first. Answering takes a call out, so an empty list later in a
    // test means that the source has not asked again.
    QList<QDBusMessage> lists;
    QList<QDBusMessage> requests;
};

// The shell's own extensions interface: EnableExtension answers `enables`.
class StandInShell : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.member() != QLatin1String("EnableExtension")) {
            return false;
        }
        // value(0) gives an empty variant when the argument is absent, so a malformed call is
        // recorded as an empty string and does not crash the test.
        enableCalls.append(message.arguments().value(0).toString());
        connection.send(message.createReply(QVariant(enables)));
        return true;
    }

    bool enables = true;
    QStringList enableCalls;
};

// One process plays both sides over a private bus: `shellBus` owns the shell's and the extension's
// names, and `lullwickBus` belongs to the source under test. A test usually installs the
// extension's folder, starts its object, makes the source and then answers the List call it is
// waiting with.
class GnomeShellProtocol : public ::testing::Test {
protected:
    void SetUp() override {
        // Qt can send a custom type or a list of it once it is registered, so this must happen
        // before the first reply or signal is built.
        qDBusRegisterMetaType<WireWindow>();
        qDBusRegisterMetaType<QList<WireWindow>>();
        qDBusRegisterMetaType<WireWindow2>();
        qDBusRegisterMetaType<QList<WireWindow2>>();
        qDBusRegisterMetaType<QList<quint64>>();
        ASSERT_TRUE(bus.isUp());
        // The bus keeps the order of messages from one connection to another. As replies and
        // signals all leave through shellBus, a test can rely on the source receiving them in the
        // order they were sent.
        shellBus = std::make_unique<QDBusConnection>(bus.connect(QStringLiteral("shell")));
        lullwickBus = std::make_unique<QDBusConnection>(bus.connect(QStringLiteral("lullwick")));
        ASSERT_TRUE(shellBus->isConnected());
        ASSERT_TRUE(lullwickBus->isConnected());
        ASSERT_TRUE(shellBus->registerVirtualObject(QStringLiteral("/org/gnome/Shell"), &shell));
        // The object is registered before the name, so that whoever sees the name appear can call
        // the object at once.
        ASSERT_TRUE(shellBus->registerService(QStringLiteral("org.gnome.Shell")));
    }

    void TearDown() override { source.reset(); }

    void installExtension() {
        // Installed here means a folder named after the extension's UUID with a metadata.json in
        // it. The file stays empty, so it is its presence that the source goes by in these tests.
        const QString folder = extensions.filePath(GnomeShellToplevelSource::extensionUuid());
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile metadata(folder + QStringLiteral("/metadata.json"));
        ASSERT_TRUE(metadata.open(QIODevice::WriteOnly));
    }

    void startExtension() {
        // Object first and name second: the name's appearance is what makes the source ask for its
        // list, and the object must be there by then.
        ASSERT_TRUE(shellBus->registerVirtualObject(kPath, &extension));
        ASSERT_TRUE(shellBus->registerService(QStringLiteral("app.lullwick.Shell")));
    }

    void stopExtension() {
        // The reverse of the start: the name goes first, so nobody is led to an object that has
        // already been taken away.
        shellBus->unregisterService(QStringLiteral("app.lullwick.Shell"));
        shellBus->unregisterObject(kPath);
    }

    void makeSource() {
        // The source searches this temporary folder alone, so extensions installed on the
        // developer's machine have no influence.
        source = std::make_unique<GnomeShellToplevelSource>(*lullwickBus,
                                                            QStringList{extensions.path()});
    }

    ::testing::AssertionResult waitForList(qsizetype count = 1) {
        // Counts List calls that are still unanswered, not all that were ever made. After an
        // answer, a wait for 1 means a new call.
        return waitUntil([&] { return extension.lists.size() >= count; },
                         "the source asks for the list");
    }

    void answerList(quint64 serial, const QList<WireWindow>& windows) {
        ASSERT_FALSE(extension.lists.isEmpty());
        // Answers the oldest waiting call. The reply holds the serial first and then the windows.
        QDBusMessage reply = extension.lists.takeFirst().createReply();
        reply << QVariant::fromValue(serial) << QVariant::fromValue(windows);
        ASSERT_TRUE(shellBus->send(reply));
    }

    void signalChange(quint64 serial, const QList<WireWindow>& changed,
                      const QList<quint64>& removed) {
        // Addressed to the source's unique bus name rather than broadcast, and in the older form.
        // Tests of the newer form build their signal by hand.
        QDBusMessage signal = QDBusMessage::createTargetedSignal(
            lullwickBus->baseService(), kPath, kInterface, QStringLiteral("Changed"));
        signal << QVariant::fromValue(serial) << QVariant::fromValue(changed)
               << QVariant::fromValue(removed);
        ASSERT_TRUE(shellBus->send(signal));
    }

    // Keeps the source's order, so comparing titles also checks where changed and new windows are
    // placed.
    std::vector<std::string> titles() const {
        std::vector<std::string> result;
        for (const ToplevelWindow& w : source->windows()) {
            result.push_back(w.title.toStdString());
        }
        return result;
    }

    ::testing::AssertionResult waitForSight(WorkspaceSight sight) {
        // On a timeout the message adds the number of the sight that was reached instead.
        return waitUntil([&] { return source->sight() == sight; }, "the sight the case expects",
                         kDefaultDeadline,
                         [&] { return "it is " + std::to_string(int(source->sight())); });
    }

    PrivateSessionBus bus;
    std::unique_ptr<QDBusConnection> shellBus;
    std::unique_ptr<QDBusConnection> lullwickBus;
    StandInExtension extension;
    StandInShell shell;
    QTemporaryDir extensions;
    std::unique_ptr<GnomeShellToplevelSource> source;
};

// LibreOffice's windows as GNOME Shell 43 tracks them: the main window calls itself by its GTK
// ID, the shell puts both under Writer.
TEST_F(GnomeShellProtocol, TheNewerFormCarriesTheShellsOwnAppForEachWindow) {
    extension.speaksNewest = true;
    installExtension();
    startExtension();
    makeSource();
    ASSERT_TRUE(waitForList());
    EXPECT_EQ(extension.lists.front().interface(), kInterface2);
    WireWindow2 main{wire(1, "Untitled 1"), QStringLiteral("libreoffice-writer")};
    main.window.gtkApplicationId = QStringLiteral("org.libreoffice");
    // Built by hand because answerList sends windows of the older form.
    QDBusMessage reply = extension.lists.takeFirst().createReply();
    reply << QVariant::fromValue(quint64{1}) << QVariant::fromValue(QList<WireWindow2>{main});
    ASSERT_TRUE(shellBus->send(reply));
    ASSERT_TRUE(waitForSight(WorkspaceSight::complete));
    // An ASSERT, since front() on an empty list is undefined.
    ASSERT_EQ(source->windows().size(), 1);
    // The shell's app lands in a field of its own and does not replace the GTK ID, so both names
    // remain available.
    EXPECT_EQ(source->windows().front().compositorAppId, "libreoffice-writer");
    EXPECT_EQ(source->windows().front().gtkApplicationId, "org.libreoffice");

    // Its change signals count; the older form's, sent to no one who asked for them, do not.
    QSignalSpy batches(source.get(), &ToplevelSource::windowsChanged);
    // This signal leaves before the one numbered 3 on the same connection, so it has already
    // arrived when that one's batch is seen. Had it counted, there would be a second batch and the
    // title "older form".
    signalChange(2, {wire(3, "older form")}, {});
    const WireWindow2 tip{wire(2, "Tip of the Day"), QStringLiteral("libreoffice-writer")};
    QDBusMessage signal = QDBusMessage::createTargetedSignal(
        lullwickBus->baseService(), kPath, kInterface2, QStringLiteral("Changed"));
    signal << QVariant::fromValue(quint64{3}) << QVariant::fromValue(QList<WireWindow2>{tip})
           << QVariant::fromValue(QList<quint64>{});
    ASSERT_TRUE(shellBus->send(signal));
    ASSERT_TRUE(waitUntil([&] { return batches.count() == 1; }, "a batch for the signal"));
    // Change 3 is applied on top of list 1 although number 2 was ignored: a change must be newer
    // than the list, not its direct successor.
    EXPECT_EQ(titles(), (std::vector<std::string>{"Untitled 1", "Tip of the Day"}));

    EXPECT_TRUE(source->close(1));
    ASSERT_TRUE(waitUntil([&] { return !extension.requests.isEmpty(); }, "the close request"));
    // Requests go out in the form that the list was answered in.
    EXPECT_EQ(extension.requests.front().interface(), kInterface2);
}

TEST_F(GnomeShellProtocol, AnExtensionOfAnEarlierReleaseIsSpokenToInItsForm) {
    installExtension();
    startExtension();
    makeSource();
    ASSERT_TRUE(waitForList());
    EXPECT_EQ(extension.lists.front().interface(), kInterface);
    answerList(1, {wire(1, "listed")});
    ASSERT_TRUE(waitForSight(WorkspaceSight::complete));
    EXPECT_EQ(titles(), std::vector<std::string>{"listed"});
    // The older form has no field for the shell's app, so it stays empty and is not filled from
    // appId.
    EXPECT_TRUE(source->windows().front().compositorAppId.isEmpty());
    source->minimize(1);
    ASSERT_TRUE(waitUntil([&] { return !extension.requests.isEmpty(); }, "the request"));
    EXPECT_EQ(extension.requests.front().interface(), kInterface);
}

TEST_F(GnomeShellProtocol, ChangesThatCrossTheListAreAppliedByTheirNumber) {
    installExtension();
    startExtension();
    makeSource();
    // Watches from before the answer, so that an extra batch for the early signals would be
    // counted too.
    QSignalSpy batches(source.get(), &ToplevelSource::windowsChanged);
    ASSERT_TRUE(waitForList());
    // Sent before the list's answer: one the list already holds, one that is newer.
    signalChange(4, {wire(1, "stale")}, {});
    // Held until the list arrives. Against list number 5, change 4 is already contained and is
    // dropped, so window 1 keeps the title "listed". Change 6 is newer and adds window 2 behind
    // the listed ones.
    signalChange(6, {wire(2, "newer")}, {});
    answerList(5, {wire(1, "listed"), wire(3, "third")});
    ASSERT_TRUE(waitForSight(WorkspaceSight::complete));
    // List and waiting changes come out as one batch, so a listener never sees the list without
    // change 6.
    ASSERT_TRUE(waitUntil([&] { return batches.count() == 1; }, "one batch for the list"));
    EXPECT_EQ(titles(), (std::vector<std::string>{"listed", "third", "newer"}));

    // After the list: each signal is one batch, changes in place, removals gone.
    signalChange(7, {wire(3, "renamed")}, {1});
    ASSERT_TRUE(waitUntil([&] { return batches.count() == 2; }, "a batch for the signal"));
    // Window 3 keeps its place under its new title and window 1 drops out: listed, third, newer
    // becomes renamed, newer.
    EXPECT_EQ(titles(), (std::vector<std::string>{"renamed", "newer"}));

    // A signal of another shape is no change.
    QDBusMessage odd = QDBusMessage::createTargetedSignal(lullwickBus->baseService(), kPath,
                                                          kInterface, QStringLiteral("Changed"));
    // A single string where a serial, an array of windows and an array of IDs belong. It must
    // neither clear the windows nor raise a batch.
    odd << QStringLiteral("everything closed");
    ASSERT_TRUE(shellBus->send(odd));
    signalChange(8, {}, {2});
    // The odd signal was sent earlier on the same connection, so a batch of its own would have
    // made this count 4.
    ASSERT_TRUE(waitUntil([&] { return batches.count() == 3; }, "a batch for the last signal"));
    EXPECT_EQ(titles(), std::vector<std::string>{"renamed"});
    // Listed once; reading costs nothing.
    for (int i = 0; i < 100; ++i) {
        (void)source->windows();
    }
    processEvents();
    // answerList had emptied this list, so a refresh set off by windows() would show up here as a
    // new call.
    EXPECT_TRUE(extension.lists.isEmpty());
    EXPECT_TRUE(extension.requests.isEmpty());
}

TEST_F(GnomeShellProtocol, ReadsEveryFieldOfAWindow) {
    startExtension();
    makeSource();
    ASSERT_TRUE(waitForList());
    // Sets every field to something other than its default, so a field that is dropped or swapped
    // in reading shows up below.
    WireWindow dialog = wire(7, "Save changes?", 4242);
    dialog.gtkApplicationId = QStringLiteral("org.example.Gtk");
    dialog.sandboxAppId = QStringLiteral("org.example.Flatpak");
    dialog.type = QStringLiteral("modal-dialog");
    dialog.parent = 6;
    dialog.skipTaskbar = true;
    dialog.minimized = true;
    dialog.focused = true;
    dialog.closeable = false;
    // Pid 0 is the wire's way of saying that the process is unknown. The source turns it into -1,
    // as the last check shows.
    WireWindow unknownProcess = wire(8, "no process", 0);
    answerList(1, {dialog, unknownProcess});
    ASSERT_TRUE(waitForSight(WorkspaceSight::complete));
    ASSERT_EQ(source->windows().size(), 2);
    const ToplevelWindow w = source->windows().at(0);
    EXPECT_EQ(w.id, 7U);
    EXPECT_EQ(w.processIdentifier, 4242);
    EXPECT_EQ(w.appId, "org.example.App");
    EXPECT_EQ(w.gtkApplicationId, "org.example.Gtk");
    EXPECT_EQ(w.sandboxAppId, "org.example.Flatpak");
    EXPECT_EQ(w.title, "Save changes?");
    // The type's text is reduced to a yes or no: "normal" gives true, and "modal-dialog" gives
    // false.
    EXPECT_FALSE(w.normalType);
    EXPECT_EQ(w.parent, 6U);
    EXPECT_TRUE(w.skipTaskbar);
    EXPECT_TRUE(w.minimized);
    EXPECT_TRUE(w.active);
    EXPECT_FALSE(w.closeable);
    EXPECT_TRUE(source->windows().at(1).normalType);
    EXPECT_EQ(source->windows().at(1).processIdentifier, -1);
}

TEST_F(GnomeShellProtocol, SendsRequestsOnlyForWindowsItKnows) {
    startExtension();
    makeSource();
    ASSERT_TRUE(waitForList());
    // Known but not closeable, unlike window 99, which is not known at all. close() must return
    // false for both, and neither may cause a call.
    WireWindow fixed = wire(2, "cannot close");
    fixed.closeable = false;
    answerList(1, {wire(1, "one"), fixed});
    ASSERT_TRUE(waitForSight(WorkspaceSight::complete));

    source->minimize(1);
    source->activate(1);
    EXPECT_TRUE(source->close(1));
    EXPECT_FALSE(source->close(2));
    EXPECT_FALSE(source->close(99));
    source->minimize(99);
    source->activate(99);
    // Waits for three or more, then lets further messages in, and after that demands exactly
    // three. A request sent wrongly for window 2 or 99 would raise the count.
    ASSERT_TRUE(waitUntil([&] { return extension.requests.size() >= 3; },
                          "the extension receives the requests"));
    processEvents();
    ASSERT_EQ(extension.requests.size(), 3);
    const QStringList methods{"Minimize", "Activate", "Close"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(extension.requests.at(i).member(), methods.at(i));
        // "t" is one unsigned 64-bit integer. The real extension answers InvalidArgs to a 32-bit
        // one, so the type matters as much as the value.
        EXPECT_EQ(extension.requests.at(i).signature(), "t");
        EXPECT_EQ(extension.requests.at(i).arguments().value(0).toULongLong(), 1U);
    }
}

// `installed` decides whether the folder exists, and `shellRuns` whether the bus has
// org.gnome.Shell. The extension itself runs in none of the cases.
struct AbsentCase {
    const char* name;
    bool installed;
    bool shellRuns;
    WorkspaceSight expected;
};

TEST_F(GnomeShellProtocol, SaysWhatIsMissingWhenNoExtensionAnswers) {
    const std::vector<AbsentCase> cases{
        {"installed, not running", true, true, WorkspaceSight::extensionDisabled},
        {"not installed", false, true, WorkspaceSight::extensionMissing},
        {"no shell at all", true, false, WorkspaceSight::lost},
    };
    for (const AbsentCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case installed. It removes the folder itself too, so the folder
        // is made again.
        QDir(extensions.path()).removeRecursively();
        QDir().mkpath(extensions.path());
        if (c.installed) {
            installExtension();
        }
        if (!c.shellRuns) {
            // Without the shell's name the folder no longer matters: the case is installed, and
            // still ends as lost.
            shellBus->unregisterService(QStringLiteral("org.gnome.Shell"));
        }
        makeSource();
        // Before any answer it already says what the folders tell.
        EXPECT_EQ(source->sight(), c.installed ? WorkspaceSight::extensionDisabled
                                               : WorkspaceSight::extensionMissing);
        EXPECT_TRUE(waitForSight(c.expected));
        // Lets late answers in and looks again, so a sight that is reached and then left does not
        // pass.
        processEvents();
        EXPECT_EQ(source->sight(), c.expected);
        EXPECT_TRUE(source->windows().isEmpty());
        EXPECT_FALSE(source->close(1));
        // Gives the name back for the next case, as the bus and its connections are shared by the
        // whole loop.
        shellBus->registerService(QStringLiteral("org.gnome.Shell"));
    }
}

TEST_F(GnomeShellProtocol, AnswersOfTheWrongKindAreNoList) {
    installExtension();
    startExtension();
    makeSource();
    ASSERT_TRUE(waitForList());
    // Another Lullwick's extension refuses this one.
    ASSERT_TRUE(shellBus->send(extension.lists.takeFirst().createErrorReply(
        QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"), QStringLiteral("no"))));
    // The folder is there, yet a refusal counts as missing: the extension that runs does not serve
    // this program.
    ASSERT_TRUE(waitForSight(WorkspaceSight::extensionMissing));

    // A version that speaks another interface.
    stopExtension();
    // The name's return makes the source ask again, although the last answer was an error.
    startExtension();
    ASSERT_TRUE(waitForList());
    QDBusMessage other = extension.lists.takeFirst().createReply();
    // A successful reply of the wrong shape. The source has to check the types and must not take
    // it for an empty list of windows.
    other << QStringLiteral("windows: 3");
    ASSERT_TRUE(shellBus->send(other));
    ASSERT_TRUE(waitForSight(WorkspaceSight::extensionDisabled));
    EXPECT_TRUE(source->windows().isEmpty());
}

TEST_F(GnomeShellProtocol, KeepsTheWindowsWhileTheExtensionIsGoneAndListsAgainWhenBack) {
    installExtension();
    startExtension();
    makeSource();
    ASSERT_TRUE(waitForList());
    answerList(3, {wire(1, "kept")});
    ASSERT_TRUE(waitForSight(WorkspaceSight::complete));

    stopExtension();
    ASSERT_TRUE(waitForSight(WorkspaceSight::extensionDisabled));
    EXPECT_EQ(titles(), std::vector<std::string>{"kept"});
    // The window is still shown but nobody could carry out the request, so close() says no. The
    // minimize that follows is dropped as well, which the check of the requests at the end
    // confirms.
    EXPECT_FALSE(source->close(1));
    source->minimize(1);
    // Signals of a stopped extension are no change.
    signalChange(4, {}, {1});
    // Gives the signal time to arrive. Had it been applied, window 1 would be gone from the
    // titles.
    processEvents();
    EXPECT_EQ(titles(), std::vector<std::string>{"kept"});

    startExtension();
    ASSERT_TRUE(waitForList());
    // A restarted extension counts from 0 again, below the 3 of the earlier list. The source has
    // to accept the new list as it is and not treat it as older than what it holds.
    answerList(0, {wire(1, "kept"), wire(2, "opened meanwhile")});
    ASSERT_TRUE(waitForSight(WorkspaceSight::complete));
    EXPECT_EQ(titles(), (std::vector<std::string>{"kept", "opened meanwhile"}));
    EXPECT_TRUE(extension.requests.isEmpty());
}

TEST_F(GnomeShellProtocol, FixSightAsksTheShellAndOtherwiseSetsTheExtensionForTheNextLogin) {
    installExtension();
    makeSource();
    ASSERT_TRUE(waitForSight(WorkspaceSight::extensionDisabled));
    // Counts from before the first request, so a signal sent in error while the shell says yes is
    // noticed.
    QSignalSpy nextLogin(source.get(), &GnomeShellToplevelSource::enabledForNextLogin);

    // The shell knows it: it starts it, and that is all.
    source->fixSight();
    ASSERT_TRUE(waitUntil([&] { return shell.enableCalls.size() == 1; },
                          "the source asks the shell to switch the extension on"));
    EXPECT_EQ(shell.enableCalls.front(), GnomeShellToplevelSource::extensionUuid());
    processEvents();
    // EnableExtension answered true, so nothing is left to do for a later login.
    EXPECT_EQ(nextLogin.count(), 0);

    // The shell does not know it yet: the settings key takes it for the next login. The
    // settings of this test process stay in memory.
    shell.enables = false;
    // Must be set before the source first touches the settings, because GLib picks its backend
    // once. Otherwise the test would write to the settings of the user running it.
    qputenv("GSETTINGS_BACKEND", "memory");
    // Asked again once the first answer is in; until then a second ask is the same ask. Once
    // the shell has the second call, asking stops: an ask after its answer is a new one.
    ASSERT_TRUE(waitUntil(
        [&] {
            // Without this guard the loop could send a third call between the second answer and
            // its own check, and the count tested below would no longer be 2.
            if (shell.enableCalls.size() < 2) {
                source->fixSight();
            }
            return shell.enableCalls.size() == 2;
        },
        "the source asks the shell again"));
    // The announcement follows the shell's answer of false and the writing of the setting, so it
    // gets a longer deadline.
    ASSERT_TRUE(waitUntil([&] { return nextLogin.count() == 1; },
                          "the source sets the extension on for the next login",
                          std::chrono::seconds(20)));
    EXPECT_TRUE(source->isEnabledForNextLogin());
    EXPECT_EQ(shell.enableCalls.size(), 2);
    // The setting takes effect at a later login, so the extension counts as switched off until
    // then.
    EXPECT_EQ(source->sight(), WorkspaceSight::extensionDisabled);
}

TEST_F(GnomeShellProtocol, FixSightDoesNothingWhereNothingIsInstalled) {
    makeSource();
    ASSERT_TRUE(waitForSight(WorkspaceSight::extensionMissing));
    source->fixSight();
    processEvents();
    // Without an installed folder there is nothing for the shell to switch on, so the source does
    // not even ask, and the sight stays as it was.
    EXPECT_TRUE(shell.enableCalls.isEmpty());
    EXPECT_EQ(source->sight(), WorkspaceSight::extensionMissing);
}

} // namespace
} // namespace lullwick::test
