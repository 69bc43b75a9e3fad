// SPDX-License-Identifier: GPL-3.0-or-later
#include "KwinDesktop.h"
#include "Wait.h"
#include "monitor/testing/ToplevelChangesMirror.h"
#include "monitor/workspace/kde/KdeToplevelSource.h"

#include <QFile>
#include <QSignalSpy>
#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <unistd.h>

namespace lullwick {
namespace {

using test::ChildProcess;
using test::KwinDesktop;
using test::waitUntil;

// Renders a window list as text for failure messages. One active window gives, for example: 1
// windows: [7 'org.example.Kde' pid 42 parent 0 active 'Title']. A parent of 0 marks a main
// window, and the state words appear only when they hold.
std::string describe(const QList<ToplevelWindow>& windows) {
    std::ostringstream out;
    out << windows.size() << " windows:";
    for (const ToplevelWindow& w : windows) {
        out << " [" << w.id << " '" << w.appId.toStdString() << "' pid " << w.processIdentifier
            << " parent " << w.parent << (w.active ? " active" : "")
            << (w.minimized ? " minimized" : "") << " '" << w.title.toStdString() << "']";
    }
    return out.str();
}

// Takes the process ID from what the client prints after "ready ". std::stoi throws when no number
// stands there, so call this only for a client that has reported itself ready; `startClient`
// checks that first.
qint32 pidOf(ChildProcess& client) {
    return std::stoi(client.outputAfter("ready "));
}

// Gives each test its own KWin and a source connected to it, with a mirror that follows the
// source's change reports while the test runs. A test body starts only once the source has settled
// with complete sight, so any later change of sight comes from what the test did.
class KdeToplevelSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::ensureCoreApplication();
        kwin = std::make_unique<KwinDesktop>();
        ASSERT_TRUE(kwin->isUp());
        source = std::make_unique<KdeToplevelSource>(kwin->display());
        // The mirror is made before the wait, so it is already in place for the changes that come
        // while KWin answers.
        mirror = std::make_unique<ToplevelChangesMirror>(*source);
        ASSERT_TRUE(waitUntil([&] { return source->isSettled(); }, "KWin answers the source"));
        ASSERT_EQ(source->sight(), WorkspaceSight::complete);
    }
    // googletest runs this even when a fatal assertion ended SetUp early. The mirror may then not
    // exist yet, hence the null check.
    void TearDown() override {
        // Every batch told what it changed: a reader following only that saw each list.
        if (mirror) {
            EXPECT_EQ(mirror->faults(), QStringList{});
        }
        mirror.reset();
    }

    // The first listed window that matches.
    std::optional<ToplevelWindow>
    window(const std::function<bool(const ToplevelWindow&)>& matches) const {
        // Both iterators have to come from the same list, so it is held in a local. The match is
        // copied into the result, which therefore stays valid after the list is gone or replaced.
        const auto list = source->windows();
        const auto it = std::find_if(list.begin(), list.end(), matches);
        return it != list.end() ? std::optional(*it) : std::nullopt;
    }

    // Finds the first listed window of the process that has no parent, which leaves out its
    // dialogs. Tests that use the result without checking it rely on `startClient` having waited
    // for that window.
    std::optional<ToplevelWindow> mainWindowOf(qint32 pid) const {
        return window(
            [pid](const ToplevelWindow& w) { return w.processIdentifier == pid && w.parent == 0; });
    }

    ::testing::AssertionResult waitFor(const std::function<bool()>& condition,
                                       const std::string& what) {
        // Adds the source's current list to the wait, so that a timeout shows which windows were
        // there instead. For conditions on the client's output rather than the list, the tests
        // call `waitUntil` directly.
        return waitUntil(condition, what, test::kDefaultDeadline,
                         [&] { return describe(source->windows()); });
    }

    // Starts the test client and waits until the source lists its main windows.
    ChildProcess& startClient(const std::vector<std::string>& arguments, int windows = 1) {
        ChildProcess& client = kwin->compositor().launchClient(arguments);
        EXPECT_TRUE(kwin->compositor().waitForReady(client));
        // Without a "ready " line `pidOf` would throw. No process has the ID -2, so the count
        // below stays at 0 and the wait fails as an ordinary expectation.
        const qint32 pid = client.hasOutputLine("ready ") ? pidOf(client) : -2;
        EXPECT_TRUE(waitFor(
            [&] {
                const auto list = source->windows();
                // Only windows without a parent count, and the number must match exactly. With
                // `windows` at 2, a list showing just the first window keeps the wait going; a
                // client started with "--dialog" still counts as 1, so its dialog may be listed
                // later than this returns.
                return std::count_if(list.begin(), list.end(), [pid](const ToplevelWindow& w) {
                           return w.processIdentifier == pid && w.parent == 0;
                       }) == windows;
            },
            "the source lists the client's windows"));
        return client;
    }

    // The order matters: members are destroyed in reverse, so the source goes while its KWin is
    // still there, and the mirror, built on the source, goes before the source.
    std::unique_ptr<KwinDesktop> kwin;
    std::unique_ptr<KdeToplevelSource> source;
    std::unique_ptr<ToplevelChangesMirror> mirror;
};

TEST_F(KdeToplevelSourceTest, UsesTheProtocolVersionKwinOffers) {
    // A Wayland client may not bind a higher version than the compositor advertises, so this holds
    // only with a KWin that offers at least `kMaxVersion`.
    EXPECT_EQ(source->boundVersion(), KdeToplevelSource::kMaxVersion);
}

TEST_F(KdeToplevelSourceTest, ListsEachWindowWholeWithAppIdProcessAndStates) {
    // Every list the source ever publishes holds only fully described windows.
    std::vector<std::string> halfDescribed;
    // Connected before the first client starts, so lists published between the waits are checked
    // too, not just the final one. Faulty windows are collected as text here and judged once at
    // the end of the test.
    QObject::connect(source.get(), &ToplevelSource::windowsChanged, [&] {
        for (const ToplevelWindow& w : source->windows()) {
            if (w.appId.isEmpty() || w.processIdentifier <= 0 || w.title.isEmpty()) {
                halfDescribed.push_back(describe({w}));
            }
        }
    });
    ChildProcess& client = startClient({"--app-id", "org.example.Kde", "--windows", "2"}, 2);
    const qint32 pid = pidOf(client);
    // Mousepad is an ordinary program without the test client's "ready" line, so its appearance in
    // the list is what the test waits for.
    ChildProcess& mousepad = kwin->compositor().launch({"mousepad", "--disable-server"});
    // Mousepad goes by "mousepad" up to KWin 6.6, by its desktop file's "org.xfce.mousepad"
    // since.
    const auto isEditor = [](const ToplevelWindow& w) {
        return w.appId == "mousepad" || w.appId == "org.xfce.mousepad";
    };
    ASSERT_TRUE(waitFor([&] { return window(isEditor).has_value(); }, "the source lists mousepad"));

    const auto list = source->windows();
    // Two windows of the test client and one of mousepad.
    ASSERT_EQ(list.size(), 3) << describe(list);
    std::vector<ToplevelWindow> mine;
    std::copy_if(list.begin(), list.end(), std::back_inserter(mine),
                 [pid](const ToplevelWindow& w) { return w.processIdentifier == pid; });
    ASSERT_EQ(mine.size(), 2U) << describe(list);
    // Both windows share an app ID and a process, so the window ID is the only thing that tells a
    // request which one is meant.
    EXPECT_NE(mine[0].id, mine[1].id);
    for (const ToplevelWindow& w : mine) {
        EXPECT_EQ(w.appId, QStringLiteral("org.example.Kde"));
        EXPECT_TRUE(w.title.startsWith(QStringLiteral("org.example.Kde ")))
            << w.title.toStdString();
        EXPECT_TRUE(w.closeable);
        EXPECT_FALSE(w.minimized);
        EXPECT_FALSE(w.skipTaskbar);
        EXPECT_EQ(w.parent, 0U);
    }
    const auto editor = window(isEditor);
    EXPECT_EQ(editor->processIdentifier, mousepad.pid());
    // At most one, not exactly one: the test does not require that any window has the focus at
    // this moment.
    EXPECT_LE(std::count_if(list.begin(), list.end(), [](auto& w) { return w.active; }), 1);
    // The streamed part is evaluated only when the expectation fails, so `front()` is not called
    // on an empty vector.
    EXPECT_TRUE(halfDescribed.empty()) << halfDescribed.front();
}

TEST_F(KdeToplevelSourceTest, ADialogNamesTheWindowItBelongsTo) {
    ChildProcess& client = startClient({"--app-id", "org.example.Dialog", "--dialog"});
    const auto main = mainWindowOf(pidOf(client));
    ASSERT_TRUE(main);
    // `startClient` waits for the main window only, so the dialog needs a wait of its own. It is
    // matched by the parent's window ID, which a shared process or app ID could not prove.
    EXPECT_TRUE(
        waitFor([&] { return window([&](auto& w) { return w.parent == main->id; }).has_value(); },
                "the dialog is listed with its parent"));
    EXPECT_EQ(window([&](auto& w) { return w.parent == main->id; })->title, QStringLiteral("Find"));
}

TEST_F(KdeToplevelSourceTest, MinimizesAndActivatesWindows) {
    ChildProcess& first = startClient({"--app-id", "org.example.First"});
    ChildProcess& second = startClient({"--app-id", "org.example.Second"});
    const quint64 firstId = mainWindowOf(pidOf(first))->id;
    const quint64 secondId = mainWindowOf(pidOf(second))->id;
    // Looks the window up afresh on each call, so the waits below see new states. A window that is
    // not listed gives a default-constructed value instead of dereferencing an empty optional.
    auto state = [&](quint64 id) {
        const auto w = window([id](auto& candidate) { return candidate.id == id; });
        return w ? *w : ToplevelWindow{};
    };

    // The first window is activated because the second was started after it and KWin gives new
    // windows the focus; the wait also requires the second to lose its active state.
    source->activate(firstId);
    EXPECT_TRUE(waitFor([&] { return state(firstId).active && !state(secondId).active; },
                        "the first window becomes the active one"));

    source->minimize(firstId);
    EXPECT_TRUE(waitFor([&] { return state(firstId).minimized && !state(firstId).active; },
                        "the first window is minimised and no longer active"));
    EXPECT_FALSE(state(secondId).minimized);

    // Activating brings a minimised window back.
    source->activate(firstId);
    EXPECT_TRUE(waitFor([&] { return state(firstId).active && !state(firstId).minimized; },
                        "the first window is back and active"));
}

// One way an app can answer a close request. `arguments` are added to the client's command line,
// `ends` says whether its window and process go away, and `saysAfterwards` is the output line that
// shows its answer. `name` becomes part of the test's name, so it has to be unique and made of
// letters and digits.
struct CloseCase {
    const char* name;
    std::vector<std::string> arguments;
    bool ends;
    const char* saysAfterwards;
};

class KdeToplevelSourceClose : public KdeToplevelSourceTest,
                               public ::testing::WithParamInterface<CloseCase> {};

TEST_P(KdeToplevelSourceClose, ReachesTheAppAsItsOwnCloseButtonWould) {
    const CloseCase& c = GetParam();
    std::vector<std::string> arguments = {"--app-id", "org.example.Close"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    ChildProcess& client = startClient(arguments);
    const qint32 pid = pidOf(client);
    const quint64 id = mainWindowOf(pid)->id;

    // True says only that the request was sent on, not that the window closed: it is expected here
    // even for the clients that refuse or ignore it. What the app made of it is read from its
    // output below.
    EXPECT_TRUE(source->close(id));
    EXPECT_TRUE(waitUntil([&] { return client.hasOutputLine("close-requested 1"); },
                          "the client is asked to close"));
    // For "ignores" this is the same line as the one just awaited, so the wait is met at once.
    EXPECT_TRUE(waitUntil([&] { return client.hasOutputLine(c.saysAfterwards); },
                          std::string("the client says ") + c.saysAfterwards));
    // The window and the process are waited for separately, since a window can leave the list
    // before its process ends. If the process stays, the failure shows the client's output and
    // errors.
    if (c.ends) {
        EXPECT_TRUE(
            waitFor([&] { return !mainWindowOf(pid).has_value(); }, "the window leaves the list"));
        EXPECT_TRUE(waitUntil(
            [&] { return !client.isRunning(); }, "the client ends", test::kDefaultDeadline,
            [&] { return client.output() + " / " + kwin->compositor().errorOutput(&client); }));
    } else {
        EXPECT_TRUE(client.isRunning());
        EXPECT_TRUE(mainWindowOf(pid));
    }
    // Converted to std::string because comparing two `const char*` with == would compare
    // addresses, not text.
    if (std::string(c.name) == "refuses") {
        // The app's own question, shown as a dialog of the window that was asked to close.
        EXPECT_TRUE(waitFor(
            [&] {
                return window([&](auto& w) {
                           return w.parent == id && w.title == QStringLiteral("Save changes?");
                       })
                    .has_value();
            },
            "the \"Save changes?\" dialog is listed as the window's dialog"));
    }
}

// The last argument names each instance after its case, for example
// Apps/KdeToplevelSourceClose.ReachesTheAppAsItsOwnCloseButtonWould/refuses.
INSTANTIATE_TEST_SUITE_P(
    Apps, KdeToplevelSourceClose,
    ::testing::Values(CloseCase{"closes", {}, true, "closed 1"},
                      CloseCase{"refuses", {"--refuse-close"}, false, "dialog-shown 1"},
                      CloseCase{"ignores", {"--ignore-close"}, false, "close-requested 1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KdeToplevelSourceTest, AnUnknownWindowCannotBeClosed) {
    EXPECT_FALSE(source->close(123456));
}

TEST_F(KdeToplevelSourceTest, KwinCrashingLeavesTheLastListAndSaysSo) {
    ChildProcess& client = startClient({"--app-id", "org.example.Lost"});
    const qint32 pid = pidOf(client);
    const quint64 id = mainWindowOf(pid)->id;
    // The spies start after the client is listed, so they count only what the loss of KWin sets
    // off: one change of sight, and at least one report of the list although its windows are kept.
    QSignalSpy sight(source.get(), &ToplevelSource::sightChanged);
    QSignalSpy windows(source.get(), &ToplevelSource::windowsChanged);

    kwin->compositor().kill();
    EXPECT_TRUE(waitUntil([&] { return source->sight() == WorkspaceSight::lost; },
                          "the source notices that KWin is gone"));
    EXPECT_EQ(sight.count(), 1);
    EXPECT_GE(windows.count(), 1);
    EXPECT_TRUE(mainWindowOf(pid));
    // The window is still in the kept list, so being listed is not enough for a close to be
    // accepted once sight is lost.
    EXPECT_FALSE(source->close(id));
    // Nothing to do about it from here but to try again, which fails while KWin is gone.
    source->fixSight();
    EXPECT_TRUE(waitUntil([&] { return source->isSettled(); }, "the second try settles"));
    EXPECT_EQ(source->sight(), WorkspaceSight::lost);
}

TEST_F(KdeToplevelSourceTest, AKwinStartedAgainIsFollowedAgainOnceAsked) {
    startClient({"--app-id", "org.example.Before"});
    kwin->compositor().kill();
    ASSERT_TRUE(waitUntil([&] { return source->sight() == WorkspaceSight::lost; },
                          "the source notices that KWin is gone"));
    ASSERT_TRUE(kwin->compositor().restart());

    // The source is not given an address here; it goes back to the display it was constructed
    // with. The mirror stays attached throughout, so TearDown also checks that the step from the
    // old KWin's windows to the new one's was fully reported.
    source->fixSight();
    ASSERT_TRUE(waitUntil(
        [&] { return source->isSettled() && source->sight() == WorkspaceSight::complete; },
        "the source follows the new KWin", test::kDefaultDeadline,
        [&] { return "sight " + std::to_string(static_cast<int>(source->sight())); }));
    // The old KWin's windows went with it; the new one's are listed.
    EXPECT_FALSE(window([](auto& w) { return w.appId == QStringLiteral("org.example.Before"); }));
    ChildProcess& after = startClient({"--app-id", "org.example.After"});
    const auto main = mainWindowOf(pidOf(after));
    ASSERT_TRUE(main);
    // Listing windows shows only that events arrive. A request that takes effect shows that the
    // new connection works in the other direction too.
    source->minimize(main->id);
    EXPECT_TRUE(waitFor(
        [&] {
            const auto w = mainWindowOf(pidOf(after));
            return w && w->minimized;
        },
        "the new KWin takes requests"));
}

TEST_F(KdeToplevelSourceTest, KwinEndingSaysSo) {
    startClient({"--app-id", "org.example.Ending"});
    QSignalSpy sight(source.get(), &ToplevelSource::sightChanged);
    // KWin closes its windows on the way out, so the last list may or may not hold them.
    kwin->compositor().stop();
    EXPECT_TRUE(waitUntil([&] { return source->sight() == WorkspaceSight::lost; },
                          "the source notices that KWin is gone"));
    EXPECT_EQ(sight.count(), 1);
}

// KWin sends its whole stacking order as one string of UUIDs, which on Plasma 5.27 and 6.7
// outgrows what a Wayland message may carry past about a hundred windows (6.3 takes several
// hundred). KWin then gives up on the connection, but closes it only at the next request; until
// then the list looked whole and a close went nowhere. Plasma 5.27 goes on sending events, and
// the source's answer to them shows the loss.
TEST_F(KdeToplevelSourceTest, MoreWindowsThanKwinCanTellOfShowAsLostSightAtOnce) {
    // Started before the crowd, so there is a known window ID for the requests made later in the
    // test.
    ChildProcess& few = startClient({"--app-id", "org.example.Few"});
    const qint32 fewPid = pidOf(few);
    const quint64 id = mainWindowOf(fewPid)->id;
    QSignalSpy sight(source.get(), &ToplevelSource::sightChanged);

    // Well past the hundred or so at which the string gets too long: a UUID is 36 characters as
    // text, so 150 of them need at least 5400, while 100 need 3600.
    constexpr int kMany = 150;
    // Not `startClient`, which would wait for all 150 windows to be listed and fail where KWin
    // cannot tell of them.
    ChildProcess& many = kwin->compositor().launchClient(
        {"--app-id", "org.example.Many", "--windows", std::to_string(kMany)});
    ASSERT_TRUE(kwin->compositor().waitForReady(many));
    // No loss within the deadline has two possible meanings: this KWin copes with so many windows,
    // or it gave up without the source noticing. The minimize request tells them apart. If the
    // window is minimized and sight is still complete, the test is skipped; if sight is lost only
    // now, the source had claimed too much and the test fails.
    if (!waitUntil([&] { return source->sight() == WorkspaceSight::lost; },
                   "the source says it no longer sees the windows")) {
        // A request shows whether KWin still takes the connection.
        source->minimize(id);
        ASSERT_TRUE(waitUntil(
            [&] {
                const auto w = mainWindowOf(fewPid);
                return source->sight() == WorkspaceSight::lost || (w && w->minimized);
            },
            "KWin minimizes the window or closes the connection"));
        ASSERT_EQ(source->sight(), WorkspaceSight::complete)
            << "KWin had given up on the connection while the source claimed to see every window";
        GTEST_SKIP() << "this KWin tells of " << source->windows().size() << " windows";
    }
    EXPECT_EQ(sight.count(), 1);
    EXPECT_FALSE(source->close(id));

    // Connecting again is refused the same way, and the source does not keep trying.
    QSignalSpy settled(source.get(), &ToplevelSource::windowsChanged);
    source->fixSight();
    EXPECT_TRUE(waitUntil([&] { return settled.count() > 0; }, "the second try settles"));
    EXPECT_EQ(source->sight(), WorkspaceSight::lost);
    // Taken after the second try has failed. The number must stand still while another client
    // opens a window, which shows that the source sends nothing more by itself.
    const quint64 requests = source->requestCount();
    ChildProcess& later = kwin->compositor().launchClient({"--app-id", "org.example.Later"});
    ASSERT_TRUE(kwin->compositor().waitForReady(later));
    EXPECT_EQ(source->requestCount(), requests);
    EXPECT_EQ(source->sight(), WorkspaceSight::lost);
}

TEST(KdeToplevelSourceConnection, NoCompositorMeansLost) {
    test::ensureCoreApplication();
    // Nothing runs the event loop between this line and the checks, so the failed connection has
    // to be known by the time the constructor returns.
    KdeToplevelSource source(QStringLiteral("/nonexistent/wayland-0"));
    EXPECT_TRUE(source.isSettled());
    EXPECT_EQ(source.sight(), WorkspaceSight::lost);
    EXPECT_TRUE(source.windows().isEmpty());
    EXPECT_FALSE(source.close(1));
}

// On Linux /proc/self/exe links to the running executable, which gives the absolute path that
// `permittedPrograms` and `permittingEntry` are handed.
std::string ownProgram() {
    return QFile::symLinkTarget(QStringLiteral("/proc/self/exe")).toStdString();
}

// Starts a KWin that checks permissions, but no source: each test makes its own, because what KWin
// permits at the time of connecting is the point. The other fixture would not do, as its SetUp
// demands complete sight.
class KdeToplevelSourcePermission : public ::testing::Test {
protected:
    void SetUp() override {
        test::ensureCoreApplication();
        KwinDesktop::Options options;
        options.permissionChecks = true;
        // The permission has to be in the options before KWin is constructed, which is before the
        // test body runs, so it is chosen by the test's name. Only a name containing "Permitted",
        // with that capital, gets it; "DoesNotPermitSees" does not match. Renaming a test here can
        // change its setup.
        if (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())
                .find("Permitted") != std::string::npos) {
            options.permittedPrograms = {ownProgram()};
        }
        kwin = std::make_unique<KwinDesktop>(options);
        ASSERT_TRUE(kwin->isUp());
    }
    std::unique_ptr<KwinDesktop> kwin;
};

TEST_F(KdeToplevelSourcePermission, AProgramItsDesktopFilePermittedSeesTheList) {
    ChildProcess& client = kwin->compositor().launchClient({"--app-id", "org.example.Seen"});
    ASSERT_TRUE(kwin->compositor().waitForReady(client));
    KdeToplevelSource source(kwin->display());
    ASSERT_TRUE(waitUntil([&] { return source.isSettled(); }, "KWin answers the source"));
    EXPECT_EQ(source.sight(), WorkspaceSight::complete);
    EXPECT_TRUE(waitUntil(
        [&] {
            const auto list = source.windows();
            return std::any_of(list.begin(), list.end(),
                               [](auto& w) { return w.appId == "org.example.Seen"; });
        },
        "the client's window is listed"));
}

TEST_F(KdeToplevelSourcePermission, AProgramKwinDoesNotPermitSeesNothingAndSaysSo) {
    ChildProcess& client = kwin->compositor().launchClient({"--app-id", "org.example.Unseen"});
    ASSERT_TRUE(kwin->compositor().waitForReady(client));
    KdeToplevelSource source(kwin->display());
    QSignalSpy sight(&source, &ToplevelSource::sightChanged);
    QSignalSpy windows(&source, &ToplevelSource::windowsChanged);
    ASSERT_TRUE(waitUntil([&] { return source.isSettled(); }, "KWin answers the source"));
    // Lets events still waiting be delivered, so a second change of sight would show up in the
    // count below.
    test::processEvents();
    EXPECT_EQ(source.sight(), WorkspaceSight::notPermitted);
    EXPECT_EQ(sight.count(), 1);
    EXPECT_GE(windows.count(), 1);
    EXPECT_TRUE(source.windows().isEmpty());
    EXPECT_FALSE(source.close(1));
}

TEST_F(KdeToplevelSourcePermission, ADesktopFileNamingTheProgramGrantsTheList) {
    ChildProcess& client = kwin->compositor().launchClient({"--app-id", "org.example.Seen"});
    ASSERT_TRUE(kwin->compositor().waitForReady(client));
    KdeToplevelSource source(kwin->display());
    ASSERT_TRUE(waitUntil([&] { return source.isSettled(); }, "KWin answers the source"));
    // The starting point has to be a refusal, or the grant further down would prove nothing about
    // the desktop file.
    ASSERT_EQ(source.sight(), WorkspaceSight::notPermitted);

    // What `make run` installs: KWin reads it for the next connection, without a restart.
    QFile entry(QString::fromStdString(kwin->compositor().home() +
                                       "/.local/share/applications/lullwick-test.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.write(KwinDesktop::permittingEntry(ownProgram()).c_str());
    // QFile buffers what is written; closing it puts the whole entry on disk before KWin is asked
    // again.
    entry.close();
    // KWin looks at its desktop files again only a second or so after it last did.
    auto lastTry = std::chrono::steady_clock::now();
    ASSERT_TRUE(waitUntil(
        [&] {
            const auto now = std::chrono::steady_clock::now();
            // The condition also drives the retries. A new try starts only when the previous one
            // has been answered with a refusal and over 250 ms have passed since it began, so no
            // try is cut off. If one starts at 0 ms and is refused at 40 ms, the next starts after
            // 250 ms.
            if (source.isSettled() && source.sight() == WorkspaceSight::notPermitted &&
                now - lastTry > std::chrono::milliseconds(250)) {
                lastTry = now;
                source.fixSight();
            }
            return source.isSettled() && source.sight() == WorkspaceSight::complete;
        },
        "KWin grants the list to the program its desktop file names", std::chrono::seconds(10),
        [&] { return "sight " + std::to_string(static_cast<int>(source.sight())); }));
    EXPECT_TRUE(waitUntil(
        [&] {
            const auto list = source.windows();
            return std::any_of(list.begin(), list.end(),
                               [](auto& w) { return w.appId == "org.example.Seen"; });
        },
        "the client's window is listed"));
}

} // namespace
} // namespace lullwick
