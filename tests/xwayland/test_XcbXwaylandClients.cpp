// SPDX-License-Identifier: GPL-3.0-or-later
// XWayland's clients as the xcb reading sees them, on a private X server with a window manager
// that keeps `_NET_CLIENT_LIST`, as KWin, wlroots and Mutter do for XWayland.
#include "TestDesktop.h"
#include "Wait.h"
#include "monitor/workspace/xwayland/XcbXwaylandClients.h"

#include <cstring>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace lullwick;
using namespace lullwick::test;

namespace {

using Windows = XwaylandClients::Windows;

// Gives the answer as text for the failure message in waitFor. The switch has no default, so a
// compiler that warns about unhandled enumerators points here when a value is added.
const char* nameOf(Windows windows) {
    switch (windows) {
    case Windows::unknown:
        return "unknown";
    case Windows::none:
        return "none";
    case Windows::takeDelete:
        return "takeDelete";
    case Windows::lackDelete:
        return "lackDelete";
    }
    // Reached only by a value outside the four enumerators. Without this return such a value would
    // run off the end of a non-void function.
    return "?";
}

class XcbXwaylandClientsTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the tests can use the server and
    // the connection without checking them again.
    void SetUp() override {
        ensureCoreApplication();
        ASSERT_TRUE(desktop.isUp());
        connection = desktop.connect();
        ASSERT_TRUE(connection);
    }

    ::testing::AssertionResult waitFor(const std::function<Windows()>& answer, Windows expected,
                                       const std::string& what) {
        // Lives outside both lambdas: the condition stores each answer in it and the message reads
        // it on a timeout, which then names the last answer seen and not just the one hoped for.
        Windows seen = Windows::unknown;
        return waitUntil(
            [&] {
                seen = answer();
                return seen == expected;
            },
            what, kDefaultDeadline, [&] { return std::string("the answer was ") + nameOf(seen); });
    }

    // Every window's replies are in once this process, which has no window, has none: until
    // then a window of a process not known yet may be this one's.
    ::testing::AssertionResult waitForReading(XcbXwaylandClients& clients) {
        return waitFor([&] { return clients.ofProcess(getpid()); }, Windows::none,
                       "every reply about the listed windows is in");
    }

    // Members are destroyed in reverse order, so the connection goes before the desktop whose
    // server it talks to.
    TestDesktop desktop;
    XcbConnection connection;
};

TEST_F(XcbXwaylandClientsTest, TellsWhichProcessesTakeWmDeleteWindow) {
    // Two windows of one process, so that the answer for a process has to sum up several windows.
    ChildProcess& rude = desktop.launchFixture({"--app-id", "org.example.Rude", "--id-via", "class",
                                                "--no-delete-protocol", "--windows", "2"});
    ChildProcess& polite =
        desktop.launchFixture({"--app-id", "org.example.Polite", "--id-via", "class"});
    // The windows are listed before the reading starts, so this test covers the first reading of
    // the list. Windows that turn up later are covered by
    // FollowsAWindowThatTakesUpTheProtocolLater.
    ASSERT_TRUE(desktop.waitForClients(rude, 2));
    ASSERT_TRUE(desktop.waitForClients(polite, 1));

    // The object works on a connection the fixture holds. As a local of the test body it is gone
    // before the fixture closes that connection.
    XcbXwaylandClients clients(connection.get(), 0);
    // Nothing is waited for: until the server has answered, nothing is known.
    EXPECT_EQ(clients.ofProcess(rude.pid()), Windows::unknown);
    EXPECT_EQ(clients.ofAppId(QStringLiteral("org.example.Rude")), Windows::unknown);

    // This process has a connection but no window.
    ASSERT_TRUE(waitForReading(clients));
    EXPECT_EQ(clients.ofProcess(rude.pid()), Windows::lackDelete);
    EXPECT_EQ(clients.ofProcess(polite.pid()), Windows::takeDelete);
    EXPECT_EQ(clients.ofAppId(QStringLiteral("org.example.Rude")), Windows::lackDelete);
    EXPECT_EQ(clients.ofAppId(QStringLiteral("org.example.Polite")), Windows::takeDelete);
    // The instance name, lower case, counts as well.
    EXPECT_EQ(clients.ofAppId(QStringLiteral("org.example.polite")), Windows::takeDelete);
    // With the reading complete, an ID that no window gave is none and no longer unknown.
    EXPECT_EQ(clients.ofAppId(QStringLiteral("org.example.Native")), Windows::none);

    // A client whose windows went is like any other.
    rude.stop();
    // The windows leave the list some time after the process ends, so the answer is polled.
    EXPECT_TRUE(waitFor([&] { return clients.ofProcess(rude.pid()); }, Windows::none,
                        "the rude fixture's windows leave the list"));
}

TEST_F(XcbXwaylandClientsTest, AProcessIsFoundByItsOwnWordAndAnAppByTheNamesItGives) {
    // KWin names an X11 window's process by `_NET_WM_PID`, whatever it says.
    ChildProcess& liar = desktop.launchFixture(
        {"--app-id", "org.example.Liar", "--no-delete-protocol", "--net-wm-pid", "1"});
    // This window carries no `_NET_WM_PID`, so its process can be learned only from what the
    // server knows about the client's connection.
    ChildProcess& silent = desktop.launchFixture(
        {"--app-id", "org.example.Silent", "--no-delete-protocol", "--no-net-wm-pid"});
    // Gives one window two different names, the desktop file name org.example.Kde and the class
    // KdeClass, to show that either one finds it.
    ChildProcess& kde = desktop.launchFixture(
        {"--app-id", "org.example.Kde", "--id-via", "kde", "--class", "KdeClass"});
    ASSERT_TRUE(desktop.waitForClients(liar, 1));
    ASSERT_TRUE(desktop.waitForClients(silent, 1));
    ASSERT_TRUE(desktop.waitForClients(kde, 1));
    XcbXwaylandClients clients(connection.get(), 0);
    ASSERT_TRUE(waitForReading(clients));
    // The window that names process 1 counts as its.
    EXPECT_EQ(clients.ofProcess(1), Windows::lackDelete);
    // The same window counts for the process that really owns it too: a false `_NET_WM_PID` adds a
    // process and does not replace the real one.
    EXPECT_EQ(clients.ofProcess(liar.pid()), Windows::lackDelete);
    EXPECT_EQ(clients.ofProcess(silent.pid()), Windows::lackDelete);
    // The fixture's GTK application ID, its KDE desktop file name and its WM_CLASS.
    EXPECT_EQ(clients.ofAppId(QStringLiteral("org.example.Silent")), Windows::lackDelete);
    EXPECT_EQ(clients.ofAppId(QStringLiteral("org.example.Kde")), Windows::takeDelete);
    EXPECT_EQ(clients.ofAppId(QStringLiteral("KdeClass")), Windows::takeDelete);
    // The instance name, which is the class in lower case here. One window thus answers to three
    // names.
    EXPECT_EQ(clients.ofAppId(QStringLiteral("kdeclass")), Windows::takeDelete);
    EXPECT_EQ(clients.ofAppId(QStringLiteral("org.example.Other")), Windows::none);
}

TEST_F(XcbXwaylandClientsTest, FollowsAWindowThatTakesUpTheProtocolLater) {
    // Created before the window exists, so everything below has to arrive through change events
    // and not through the first reading.
    XcbXwaylandClients clients(connection.get(), 0);
    ASSERT_TRUE(waitForReading(clients));

    // A window of this process, managed without WM_PROTOCOLS.
    xcb_connection_t* own = desktop.connection();
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(own)).data;
    const xcb_window_t window = xcb_generate_id(own);
    // The value mask is 0, so override-redirect keeps its default of false and the window manager
    // takes the window into its list.
    xcb_create_window(own, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 200, 100, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    // WM_CLASS holds two NUL-terminated strings, the instance and then the class. sizeof counts 4
    // + 1 + 4 + 1 = 10 bytes with both terminators, where strlen would stop after the 4 of "late".
    const char wmClass[] = "late\0Late";
    xcb_change_property(own, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        sizeof wmClass, wmClass);
    // Mapped after WM_CLASS is set, so the window already has its names when the window manager
    // first handles it.
    xcb_map_window(own, window);
    // xcb buffers requests. Without the flush they could stay in this process while the wait below
    // runs into its deadline.
    xcb_flush(own);
    EXPECT_TRUE(waitFor([&] { return clients.ofProcess(getpid()); }, Windows::lackDelete,
                        "the new window is seen without the protocol"));
    EXPECT_EQ(clients.ofAppId(QStringLiteral("Late")), Windows::lackDelete);

    const xcb_atom_t protocols = desktop.atom("WM_PROTOCOLS");
    const xcb_atom_t deleteWindow = desktop.atom("WM_DELETE_WINDOW");
    // The property is a list of 32-bit atoms with one element. The window is neither remapped nor
    // relisted, so the property change alone has to alter the answer.
    xcb_change_property(own, XCB_PROP_MODE_REPLACE, window, protocols, XCB_ATOM_ATOM, 32, 1,
                        &deleteWindow);
    xcb_flush(own);
    EXPECT_TRUE(waitFor([&] { return clients.ofProcess(getpid()); }, Windows::takeDelete,
                        "the window takes WM_DELETE_WINDOW from now on"));
    EXPECT_EQ(clients.ofAppId(QStringLiteral("late")), Windows::takeDelete);

    xcb_delete_property(own, window, protocols);
    xcb_flush(own);
    EXPECT_TRUE(waitFor([&] { return clients.ofProcess(getpid()); }, Windows::lackDelete,
                        "the window gives the protocol up again"));

    // The process and its connection live on, so the answer none must come from the window's end
    // and not from a lost client.
    xcb_destroy_window(own, window);
    xcb_flush(own);
    EXPECT_TRUE(waitFor([&] { return clients.ofProcess(getpid()); }, Windows::none,
                        "the destroyed window is forgotten"));
}

TEST_F(XcbXwaylandClientsTest, AServerThatWentAwayTookItsClientsWithIt) {
    ChildProcess& rude = desktop.launchFixture({"--no-delete-protocol"});
    ASSERT_TRUE(desktop.waitForClients(rude, 1));
    XcbXwaylandClients clients(connection.get(), 0);
    // The answer has to be lackDelete first. Otherwise the none expected after the server stops
    // would not show a change.
    ASSERT_TRUE(waitFor([&] { return clients.ofProcess(rude.pid()); }, Windows::lackDelete,
                        "the fixture is seen"));
    desktop.stopServer();
    EXPECT_TRUE(waitFor([&] { return clients.ofProcess(rude.pid()); }, Windows::none,
                        "the broken connection is noticed"));
}

TEST(XcbXwaylandClientsWithoutClientIds, AWindowOfNoKnownProcessWithoutTheProtocolHoldsAllBack) {
    ensureCoreApplication();
    // Without the X-Resource extension the server cannot tell which process a connection belongs
    // to. The test builds its own desktop because the fixture's has the default options.
    TestDesktop desktop(TestDesktop::Options{.xResource = false});
    ASSERT_TRUE(desktop.isUp());
    ChildProcess& polite = desktop.launchFixture({"--app-id", "org.example.Polite"});
    ASSERT_TRUE(desktop.waitForClients(polite, 1));
    XcbConnection connection = desktop.connect();
    ASSERT_TRUE(connection);
    XcbXwaylandClients clients(connection.get(), 0);
    // Only its own word names the process now.
    ASSERT_TRUE(waitUntil([&] { return clients.ofProcess(polite.pid()) == Windows::takeDelete; },
                          "the polite fixture is found by its _NET_WM_PID"));
    EXPECT_EQ(clients.ofProcess(getpid()), Windows::none);

    // A window that names no process and lacks the protocol may be anyone's.
    desktop.launchFixture(
        {"--app-id", "org.example.Silent", "--no-delete-protocol", "--no-net-wm-pid"});
    // Waits by app ID, since no process lookup can name this window.
    ASSERT_TRUE(waitUntil(
        [&] {
            return clients.ofAppId(QStringLiteral("org.example.Silent")) == Windows::lackDelete;
        },
        "the silent window is managed"));
    EXPECT_EQ(clients.ofProcess(getpid()), Windows::unknown);
    // Even the process whose own window takes the protocol is unknown now, because the
    // unattributed window could be a second one of its own.
    EXPECT_EQ(clients.ofProcess(polite.pid()), Windows::unknown);
}

// Both calls must give a null pointer. An object that stayed at unknown would make the workspace
// refuse closes on a session that has no X11 clients.
TEST(XcbXwaylandClientsConnect, NoServerOnTheDisplayIsNoXwayland) {
    EXPECT_EQ(XcbXwaylandClients::connectTo(QString()), nullptr);
    // A display nobody serves.
    EXPECT_EQ(XcbXwaylandClients::connectTo(QStringLiteral(":65000")), nullptr);
}

} // namespace
