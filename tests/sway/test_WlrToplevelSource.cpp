// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestSway.h"
#include "Wait.h"
#include "monitor/testing/ToplevelChangesMirror.h"
#include "monitor/workspace/wlr/WlrToplevelSource.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <set>
#include <sys/stat.h>

namespace lullwick {
namespace {

using test::ChildProcess;
using test::TestSway;
using test::waitUntil;

// Runs WlrToplevelSource against a real sway and checks its window list against the processes
// started and what sway's own tree shows. A test launches its apps, then makes the source, usually
// through follow(), which also attaches a mirror of the reported changes. The wait helpers turn
// the event loop until the source or sway reaches the expected state. TearDown then asks the
// mirror whether the batches added up to the lists seen. Two tests put a fake IPC server in place
// of sway's, to control what the tree says.
std::string describe(const QList<ToplevelWindow>& windows) {
    std::string text = std::to_string(windows.size()) + " toplevels:";
    for (const ToplevelWindow& w : windows) {
        // Flags and parent appear when set, so a hidden window reads [7 org.example.Hide "Hide me"
        // pid 4321 minimized].
        text += " [" + std::to_string(w.id) + " " + w.appId.toStdString() + " \"" +
                w.title.toStdString() + "\" pid " + std::to_string(w.processIdentifier) +
                (w.active ? " active" : "") + (w.minimized ? " minimized" : "") +
                (w.parent != 0 ? " parent " + std::to_string(w.parent) : "") + "]";
    }
    return text;
}

class WlrToplevelSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::ensureCoreApplication();
        sway = std::make_unique<TestSway>();
        ASSERT_TRUE(sway->isUp());
    }
    // Goes from the user to the used: the mirror was built on the source, and the source is
    // connected to sway. Ending sway first would add a loss of sight to each test.
    void TearDown() override {
        // Every batch told what it changed: a reader following only that saw each list.
        if (mirror) {
            // A test that attaches a mirror must therefore cause at least one change after doing
            // so.
            EXPECT_GT(mirror->batches(), 0);
            EXPECT_EQ(mirror->faults(), QStringList{});
        }
        mirror.reset();
        source.reset();
        sway.reset();
    }

    // Without IPC the source gets a null path. The mirror is attached before the event loop turns,
    // so it misses no batch that the loop delivers.
    void follow(bool withIpc = true) {
        source = std::make_unique<WlrToplevelSource>(
            QString::fromStdString(sway->waylandSocket()),
            withIpc ? QString::fromStdString(sway->ipcSocket()) : QString());
        watch();
    }

    // Separate from follow() for tests that make the source with an IPC path of their own. Call it
    // right after making the source, before waiting.
    void watch() { mirror = std::make_unique<ToplevelChangesMirror>(*source); }

    ChildProcess& startTerminal(const std::string& appId, const std::string& title) {
        // The long sleep keeps the terminal's window open for the length of a test.
        ChildProcess& foot =
            sway->launch({"foot", "--app-id", appId, "--title", title, "sleep", "600"});
        // Matched by process, since several terminals may share an app ID and title. Sway has the
        // window on return, so a source made afterwards meets it as an existing one.
        sway->waitForWindow([&](const TestSway::Window& w) { return w.pid == foot.pid(); },
                            "the window of " + appId);
        return foot;
    }

    // Waits until the source lists a window that satisfies `condition`, and gives it.
    std::optional<ToplevelWindow>
    waitForToplevel(const std::function<bool(const ToplevelWindow&)>& condition,
                    const std::string& what) {
        // Stays empty when the deadline passes. That is recorded as a failure but does not stop
        // the test, so callers must check the result before using it.
        std::optional<ToplevelWindow> found;
        EXPECT_TRUE(waitUntil(
            [&] {
                for (const ToplevelWindow& window : source->windows()) {
                    if (condition(window)) {
                        // A copy of the first match, taken at that moment: it does not follow
                        // later changes, so tests ask again for a newer state.
                        found = window;
                        return true;
                    }
                }
                return false;
            },
            "the source lists " + what, test::kDefaultDeadline,
            [&] { return describe(source->windows()); }));
        return found;
    }

    // Declared so that destruction in reverse order matches TearDown: mirror, source, sway.
    std::unique_ptr<TestSway> sway;
    std::unique_ptr<WlrToplevelSource> source;
    std::unique_ptr<ToplevelChangesMirror> mirror;
};

TEST_F(WlrToplevelSourceTest, ListsWindowsWithAppIdTitleFocusAndTheProcessFromSwaysTree) {
    ChildProcess& first = startTerminal("org.example.First", "First window");
    follow();
    // One that was there before the source, one that comes after.
    ChildProcess& second = startTerminal("org.example.Second", "Second window");

    const auto one = waitForToplevel(
        [](const ToplevelWindow& w) { return w.appId == "org.example.First"; }, "the first");
    // Waits for the focus as well, because the window may be listed before it is reported active.
    const auto two = waitForToplevel(
        [](const ToplevelWindow& w) { return w.appId == "org.example.Second" && w.active; },
        "the second, focused");
    ASSERT_TRUE(one && two);
    EXPECT_EQ(one->title, "First window");
    EXPECT_EQ(one->processIdentifier, first.pid());
    EXPECT_EQ(two->processIdentifier, second.pid());
    EXPECT_TRUE(source->hasSwayIpc());
    EXPECT_EQ(source->sight(), WorkspaceSight::complete);

    // Focus moves back: the source follows.
    ASSERT_TRUE(sway->command("[pid=" + std::to_string(first.pid()) + "] focus"));
    EXPECT_TRUE(waitForToplevel(
        [](const ToplevelWindow& w) { return w.appId == "org.example.First" && w.active; },
        "the first, focused again"));
    // One copy serves both iterators. The count then shows that the second window lost its focus,
    // not just that the first gained it.
    const auto windows = source->windows();
    EXPECT_EQ(std::count_if(windows.begin(), windows.end(),
                            [](const ToplevelWindow& w) { return w.active; }),
              1);
}

TEST_F(WlrToplevelSourceTest, WindowsThatLookAlikeEachGetTheirOwnProcessAlsoOnceTheyDiffer) {
    // Three terminals with the same app ID and title; each names itself after its process once
    // told to through a FIFO of its own.
    QTemporaryDir fifos;
    fifos.setAutoRemove(true);
    // QTemporaryDir makes its folder for the owner alone; this lets a process of another user
    // reach the FIFOs in it.
    chmod(fifos.path().toUtf8().constData(), 0777);
    std::set<int> started;
    std::vector<std::string> paths;
    for (int i = 0; i < 3; ++i) {
        const std::string fifo = fifos.filePath(QString::number(i)).toStdString();
        ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
        // mkfifo applies the umask, so with 022 the requested 0666 becomes 0644. This sets the
        // full mode again.
        chmod(fifo.c_str(), 0666);
        paths.push_back(fifo);
        // The read blocks until the test writes to the FIFO. Then the shell sets the terminal's
        // title to its parent's process number, which is foot's as foot started the shell, and
        // turns into a sleep that keeps the window open.
        const std::string script =
            "read x < " + fifo + "; printf '\\033]2;pid %s\\007' $PPID; exec sleep 600";
        ChildProcess& foot = sway->launch(
            {"foot", "--app-id", "org.example.Same", "--title", "Same", "sh", "-c", script});
        // Waiting before the next launch fixes the order in which the windows appear in sway.
        sway->waitForWindow([&](const TestSway::Window& w) { return w.pid == foot.pid(); },
                            "terminal " + std::to_string(i));
        started.insert(foot.pid());
    }
    // Made once the three lookalikes exist, so the source gets them together on binding, with
    // neither app ID nor title to pair them with processes.
    follow();
    // A set drops duplicates, so it equals `started` when the three windows carry three different,
    // correct processes. One process given twice or a -1 makes it differ.
    auto processes = [&] {
        std::set<int> seen;
        for (const ToplevelWindow& w : source->windows()) {
            seen.insert(w.processIdentifier);
        }
        return seen;
    };
    ASSERT_TRUE(waitUntil([&] { return processes() == started; },
                          "each window with a process of its own", test::kDefaultDeadline,
                          [&] { return describe(source->windows()); }));

    // Remembers which process each id had while the windows still looked alike, when a swapped
    // pair could not be noticed.
    QHash<quint64, qint32> firstSeen;
    for (const ToplevelWindow& w : source->windows()) {
        firstSeen.insert(w.id, w.processIdentifier);
    }

    for (const std::string& fifo : paths) {
        // Opening the FIFO waits for the script's end to be open. The std::endl supplies the
        // newline that completes the shell's read, and flushes it.
        std::ofstream(fifo) << "go" << std::endl;
    }
    EXPECT_TRUE(waitUntil(
        [&] {
            const auto windows = source->windows();
            // The size has to be checked too, as all_of is true for an empty list. A window with
            // process 4321 must now be titled "pid 4321".
            return source->isSettled() && windows.size() == 3 &&
                   std::all_of(windows.begin(), windows.end(), [](const ToplevelWindow& w) {
                       return w.title == QStringLiteral("pid %1").arg(w.processIdentifier);
                   });
        },
        "each window named after its own process", test::kDefaultDeadline,
        [&] { return describe(source->windows()); }));
    // Already paired right before they differed: the windows listed on binding come newest first.
    for (const ToplevelWindow& w : source->windows()) {
        // The wait above would also pass if the source had swapped processes once the titles
        // differed. An id that was not there before gives 0 here, which matches no real process.
        EXPECT_EQ(w.processIdentifier, firstSeen.value(w.id)) << describe(source->windows());
    }
}

TEST_F(WlrToplevelSourceTest, ANewWindowIsListedOnlyWithItsProcess) {
    follow();
    // The list is settled before the terminal starts, so its window arrives as a new one and not
    // as part of the first list.
    ASSERT_TRUE(waitUntil([&] { return source->isSettled(); }, "the source settles"));
    int changesWithoutProcess = 0;
    // Looks at the list on each change, since a window shown briefly without its process would be
    // gone from view by the time the wait below succeeds. Both -1 and 0 count as no process.
    QObject::connect(source.get(), &ToplevelSource::windowsChanged, [&] {
        for (const ToplevelWindow& w : source->windows()) {
            changesWithoutProcess += w.processIdentifier <= 0 ? 1 : 0;
        }
    });
    ChildProcess& foot = startTerminal("org.example.New", "New");
    EXPECT_TRUE(
        waitForToplevel([&](const ToplevelWindow& w) { return w.processIdentifier == foot.pid(); },
                        "the new window with its process"));
    EXPECT_EQ(changesWithoutProcess, 0);
}

TEST_F(WlrToplevelSourceTest, HidesIntoTheScratchpadAndActivatingBringsItBack) {
    ChildProcess& foot = startTerminal("org.example.Hide", "Hide me");
    follow();
    const auto window = waitForToplevel(
        [](const ToplevelWindow& w) { return w.appId == "org.example.Hide"; }, "the window");
    ASSERT_TRUE(window);
    EXPECT_FALSE(window->minimized);

    source->minimize(window->id);
    // Sway's tree is asked first, which shows that the window really moved; the source's own list
    // is checked after it.
    EXPECT_TRUE(sway->waitForWindow(
        [&](const TestSway::Window& w) { return w.pid == foot.pid() && w.inScratchpad; },
        "the window in the scratchpad"));
    // The same id is expected, so hiding changes the entry and does not replace it with a new
    // window.
    EXPECT_TRUE(waitForToplevel(
        [&](const ToplevelWindow& w) { return w.id == window->id && w.minimized && !w.active; },
        "the window minimised"));

    source->activate(window->id);
    EXPECT_TRUE(sway->waitForWindow(
        [&](const TestSway::Window& w) {
            // Leaving the scratchpad is not enough: activating must also give the window the
            // focus.
            return w.pid == foot.pid() && !w.inScratchpad && w.focused;
        },
        "the window back and focused"));
    EXPECT_TRUE(waitForToplevel(
        [&](const ToplevelWindow& w) { return w.id == window->id && !w.minimized && w.active; },
        "the window shown again"));
}

// A window's own events are applied to what sway's tree showed of it, and the scratchpad is a
// place in that tree: a title that changes there leaves the window hidden, with its process.
TEST_F(WlrToplevelSourceTest, ATitleThatChangesInTheScratchpadLeavesTheWindowHidden) {
    // This client takes commands while it runs, which lets the test change the title after the
    // window is hidden.
    ChildProcess& client =
        sway->launch({LULLWICK_WAYLAND_CLIENT, "--app-id", "org.example.Retitled"});
    ASSERT_TRUE(sway->waitForWindow(
        [&](const TestSway::Window& w) { return w.pid == client.pid(); }, "the client's window"));
    follow();
    const auto window = waitForToplevel(
        [](const ToplevelWindow& w) { return w.appId == "org.example.Retitled"; }, "the window");
    ASSERT_TRUE(window);
    source->minimize(window->id);
    ASSERT_TRUE(
        waitForToplevel([&](const ToplevelWindow& w) { return w.id == window->id && w.minimized; },
                        "the window minimised"));

    ASSERT_TRUE(client.send("retitle 3"));
    const auto retitled = waitForToplevel(
        [&](const ToplevelWindow& w) {
            // Title 2 is the last one that "retitle 3" leads to, so the wait does not end on an
            // earlier title.
            return w.id == window->id && w.title == "org.example.Retitled title 2";
        },
        "the last title");
    ASSERT_TRUE(retitled);
    // sway has told the title too by the time it answers a later request.
    ASSERT_TRUE(sway->command("nop"));
    // Lets the source handle what sway has sent by now, so a late event that wrongly showed the
    // window again would have taken effect.
    test::processEvents();
    // Asked for anew, because `retitled` is a copy from before those events.
    const auto now =
        waitForToplevel([&](const ToplevelWindow& w) { return w.id == window->id; }, "the window");
    ASSERT_TRUE(now);
    EXPECT_TRUE(now->minimized) << describe(source->windows());
    EXPECT_EQ(now->processIdentifier, client.pid());
}

TEST_F(WlrToplevelSourceTest, CloseReachesTheAppAndItsWindowLeavesTheList) {
    ChildProcess& foot = startTerminal("org.example.Close", "Close me");
    follow();
    const auto window = waitForToplevel(
        [](const ToplevelWindow& w) { return w.appId == "org.example.Close"; }, "the window");
    ASSERT_TRUE(window);

    // True says that the request was made, not that the window is gone; the end of the process and
    // the empty list are awaited separately.
    EXPECT_TRUE(source->close(window->id));
    EXPECT_TRUE(waitUntil([&] { return !foot.isRunning(); }, "foot ends"));
    EXPECT_TRUE(waitUntil([&] { return source->windows().isEmpty(); }, "the list empties",
                          test::kDefaultDeadline, [&] { return describe(source->windows()); }));
    EXPECT_FALSE(source->close(window->id)) << "a window that is gone cannot be asked";
}

// sway up to 1.9 floats a dialog that names its parent, and that is all that tells it from a
// main window (sway marks none); later ones tile it, and then it is a window like the others.
TEST_F(WlrToplevelSourceTest, ADialogSwayFloatsBesideItsMainWindowIsMarkedAsItsDialog) {
    ChildProcess& app =
        sway->launch({LULLWICK_WAYLAND_CLIENT, "--app-id", "org.example.Editor", "--dialog"});
    follow();
    const auto main =
        waitForToplevel([](const ToplevelWindow& w) { return w.title == "org.example.Editor 1"; },
                        "the main window");
    // Not const, as it is replaced below by a later copy that has the parent.
    auto dialog =
        waitForToplevel([](const ToplevelWindow& w) { return w.title == "Find"; }, "the dialog");
    ASSERT_TRUE(main && dialog);
    // Looks at what this sway did with the dialog instead of asking for its version, and picks the
    // expectation from that.
    const auto shown = sway->windows();
    const bool floats = std::any_of(shown.begin(), shown.end(), [](const TestSway::Window& w) {
        return w.title == "Find" && w.floating;
    });
    if (floats) {
        // The parent may become known after the dialog is first listed, so the earlier copy may
        // still say 0.
        dialog = waitForToplevel(
            [](const ToplevelWindow& w) { return w.title == "Find" && w.parent != 0; },
            "the dialog, marked");
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->parent, main->id);
    } else {
        EXPECT_EQ(dialog->parent, 0U) << "a tiled window is taken for a main window";
    }
    EXPECT_EQ(main->parent, 0U);
    // One process owns both windows, so the process number cannot tell the dialog from its main
    // window.
    EXPECT_EQ(main->processIdentifier, app.pid());
    EXPECT_EQ(dialog->processIdentifier, app.pid());
}

TEST_F(WlrToplevelSourceTest, AnAppThatRefusesToCloseAsksAndStays) {
    ChildProcess& app =
        sway->launch({LULLWICK_WAYLAND_CLIENT, "--app-id", "org.example.Editor", "--refuse-close"});
    follow();
    const auto main = waitForToplevel(
        [](const ToplevelWindow& w) { return w.appId == "org.example.Editor"; }, "the window");
    ASSERT_TRUE(main);
    // True although the app will refuse: the result tells that the app was asked, not what it
    // decides.
    EXPECT_TRUE(source->close(main->id));
    EXPECT_TRUE(waitUntil([&] { return app.hasOutputLine("dialog-shown 1"); }, "the app asks",
                          test::kDefaultDeadline, [&] { return app.output(); }));
    // Found through its parent, since an ordinary window has parent 0 and cannot match the main
    // window's id.
    EXPECT_TRUE(waitForToplevel([&](const ToplevelWindow& w) { return w.parent == main->id; },
                                "its question, marked"));
    EXPECT_TRUE(app.isRunning());
}

TEST_F(WlrToplevelSourceTest, SwayGoingAwayLosesSightAndKeepsTheLastWindows) {
    startTerminal("org.example.Stay", "Stay");
    follow();
    ASSERT_TRUE(waitForToplevel(
        [](const ToplevelWindow& w) { return w.appId == "org.example.Stay"; }, "the window"));
    // Counted from here, when the window is already listed, so the reports of the source's start
    // are left out.
    int sightChanges = 0;
    QObject::connect(source.get(), &ToplevelSource::sightChanged, [&] { ++sightChanges; });

    sway->crash();
    EXPECT_TRUE(waitUntil([&] { return source->sight() == WorkspaceSight::lost; },
                          "the source loses sight"));
    // The crash breaks both the Wayland and the IPC connection. This extra turn gives a second
    // report the chance to arrive, and the count must still be 1.
    test::processEvents();
    EXPECT_EQ(sightChanges, 1);
    // The last known list is kept, but its window can no longer be asked to close.
    EXPECT_EQ(source->windows().size(), 1);
    EXPECT_FALSE(source->close(source->windows().front().id));
}

TEST_F(WlrToplevelSourceTest, WithoutSwaysIpcHidingAsksToMinimiseAndNoProcessIsKnown) {
    startTerminal("org.example.Plain", "Plain");
    follow(false);
    const auto window = waitForToplevel(
        [](const ToplevelWindow& w) { return w.appId == "org.example.Plain"; }, "the window");
    ASSERT_TRUE(window);
    // The process comes from sway's tree, so without IPC it stays unknown.
    EXPECT_EQ(window->processIdentifier, -1);
    EXPECT_FALSE(source->hasSwayIpc());

    // Sway's lack of reaction cannot show whether something was sent, so the source's own count is
    // compared: 5 before must be 6 after.
    const quint64 before = source->requestCount();
    source->minimize(window->id);
    EXPECT_EQ(source->requestCount(), before + 1) << "one minimise request to the compositor";
    // sway ignores it: the window stays where it was. Seen once sway answered a later request.
    ASSERT_TRUE(sway->command("nop"));
    const auto windows = sway->windows();
    EXPECT_TRUE(std::none_of(windows.begin(), windows.end(), [](const TestSway::Window& w) {
        return w.inScratchpad;
    })) << test::describe(windows);
}

TEST_F(WlrToplevelSourceTest, AnUnreachableIpcSocketLeavesThePlainProtocol) {
    startTerminal("org.example.Stale", "Stale");
    QTemporaryDir folder;
    // Unlike follow(false), this gives a path, but nothing listens there. The source must fall
    // back to the plain protocol and still call its sight complete.
    source = std::make_unique<WlrToplevelSource>(QString::fromStdString(sway->waylandSocket()),
                                                 folder.filePath("no-such.sock"));
    watch();
    const auto window = waitForToplevel(
        [](const ToplevelWindow& w) { return w.appId == "org.example.Stale"; }, "the window");
    ASSERT_TRUE(window);
    EXPECT_EQ(window->processIdentifier, -1);
    EXPECT_EQ(source->sight(), WorkspaceSight::complete);
}

// A server at SWAYSOCK that answers the subscription and then sends `afterSubscribe`; with a
// `tree`, it answers every tree request with it.
class FakeIpc {
public:
    // With the default empty tree, tree requests get no answer; with an empty `afterSubscribe`,
    // the subscription gets just its success reply.
    explicit FakeIpc(QByteArray afterSubscribe, QByteArray tree = {})
        : after_(std::move(afterSubscribe)), tree_(std::move(tree)) {
        server_.listen(folder_.filePath("ipc.sock"));
        QObject::connect(&server_, &QLocalServer::newConnection, [this] {
            QLocalSocket* client = server_.nextPendingConnection();
            QObject::connect(client, &QLocalSocket::readyRead, [this, client] {
                // A stream does not keep message borders, so a read may bring half a message or
                // several. The bytes are gathered until a whole one is there.
                buffer_ += client->readAll();
                // The header takes 14 bytes: six of magic text, four for the payload's size and
                // four for the type, hence the offsets 6 and 10.
                while (buffer_.size() >= 14) {
                    quint32 size = 0;
                    quint32 type = 0;
                    // Copied in the machine's own byte order, which the i3 protocol uses. The copy
                    // also avoids reading a number at an unaligned address.
                    std::memcpy(&size, buffer_.constData() + 6, 4);
                    std::memcpy(&type, buffer_.constData() + 10, 4);
                    // The payload is not complete yet. The header stays in the buffer and is read
                    // again when more arrives: a size of 12 needs 26 bytes.
                    if (buffer_.size() < 14 + static_cast<qsizetype>(size)) {
                        return;
                    }
                    // Removed before answering, so the loop moves on even for a type that gets no
                    // answer.
                    buffer_.remove(0, 14 + size);
                    if (type == 2) {
                        // The reply and the extra bytes go out in one write, so the source may
                        // find them in the same read.
                        client->write(frame(2, R"({"success": true})") + after_);
                    } else if (type == 4 && !tree_.isEmpty()) {
                        client->write(frame(4, tree_));
                    }
                }
            });
        });
    }
    QString path() const { return server_.fullServerName(); }

    // Builds header and payload in the layout read above: "this is no tree" has 15 bytes, so its
    // frame has 29. Static, so that a test can make the constructor's argument with it.
    static QByteArray frame(quint32 type, const QByteArray& payload) {
        QByteArray message("i3-ipc");
        const quint32 size = static_cast<quint32>(payload.size());
        message.append(reinterpret_cast<const char*>(&size), 4);
        message.append(reinterpret_cast<const char*>(&type), 4);
        return message + payload;
    }

private:
    // Declared before the server, so the socket is closed before its folder is removed.
    QTemporaryDir folder_;
    QLocalServer server_;
    QByteArray after_;
    QByteArray tree_;
    // Holds what is not yet a whole message. It is shared by the connections, not kept for each.
    QByteArray buffer_;
};

TEST_F(WlrToplevelSourceTest, AWindowSwaysTreeDoesNotShowIsListedWithoutAProcess) {
    startTerminal("org.example.Unknown", "Unknown");
    // A valid tree with no windows in it: the IPC works, but no process can be found for the
    // terminal. The window must be listed with -1 and not be held back for good.
    FakeIpc ipc({}, R"({"id": 1, "type": "root", "nodes": []})");
    source = std::make_unique<WlrToplevelSource>(QString::fromStdString(sway->waylandSocket()),
                                                 ipc.path());
    watch();
    const auto window = waitForToplevel(
        [](const ToplevelWindow& w) { return w.appId == "org.example.Unknown"; }, "the window");
    ASSERT_TRUE(window);
    EXPECT_EQ(window->processIdentifier, -1);
    EXPECT_TRUE(source->hasSwayIpc());
    EXPECT_EQ(source->sight(), WorkspaceSight::complete);
}

TEST_F(WlrToplevelSourceTest, ASwayIpcThatMisbehavesLosesSight) {
    startTerminal("org.example.Victim", "Victim");
    // The frame is well formed and has the type of a tree reply, but its payload is not JSON. The
    // fault therefore lies in the content, not in the framing.
    FakeIpc ipc(FakeIpc::frame(4, "this is no tree"));
    // No mirror is attached here, so TearDown skips the check of the batches.
    source = std::make_unique<WlrToplevelSource>(QString::fromStdString(sway->waylandSocket()),
                                                 ipc.path());
    EXPECT_TRUE(waitUntil([&] { return source->sight() == WorkspaceSight::lost; },
                          "the source loses sight"));
    // The protocol's windows are still followed, without processes.
    EXPECT_TRUE(waitForToplevel(
        [](const ToplevelWindow& w) { return w.appId == "org.example.Victim"; }, "the window"));
}

} // namespace
} // namespace lullwick
