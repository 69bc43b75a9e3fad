// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ChildProcess.h"
#include "Wait.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <xcb/xcb.h>

namespace lullwick::test {

/// Closes an xcb connection at the end of its scope.
struct XcbDisconnect {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};
using XcbConnection = std::unique_ptr<xcb_connection_t, XcbDisconnect>;

/// A private desktop for one test: its own Xvfb (found through `-displayfd`, so parallel tests
/// never share a display), openbox on it with a config of our own, and the programs the test
/// starts. Everything is stopped by the destructor, also when the test failed.
///
///     TestDesktop desktop;
///     ASSERT_TRUE(desktop.isUp());
///     auto& app = desktop.launchFixture({"--app-id", "org.example.Editor"});
///     ASSERT_TRUE(desktop.waitForClients(app, 1));
///
/// The queries (client list, state, active window) go through the harness's own connection;
/// give the code under test a connection of its own with `connect()`.
class TestDesktop {
public:
    struct Options {
        /// Start the server with the X-Resource extension (client PIDs).
        bool xResource = true;
        /// Start openbox; without it nothing is managed.
        bool windowManager = true;
    };

    TestDesktop() : TestDesktop(Options{}) {}
    explicit TestDesktop(Options options);
    TestDesktop(const TestDesktop&) = delete;
    TestDesktop& operator=(const TestDesktop&) = delete;
    ~TestDesktop();

    /// Success when the server (and the window manager, if asked for) came up; else what failed.
    ::testing::AssertionResult isUp() const;
    /// The display name, e.g. ":3".
    const std::string& display() const { return display_; }
    /// A new connection to the display, for the code under test; null when it cannot connect.
    XcbConnection connect() const;
    /// The harness's own connection.
    xcb_connection_t* connection() const { return connection_.get(); }

    /// Starts a program on this display (DISPLAY and private XDG folders set).
    ChildProcess& launch(const std::vector<std::string>& argv);
    /// Starts the fixture client with the given options (see tests/x11/fixture/main.cpp).
    ChildProcess& launchFixture(const std::vector<std::string>& arguments);
    /// The fixture program's path.
    static std::string fixturePath();

    /// Waits until the window manager manages `count` windows of the program (found by the
    /// X-Resource client PID, or `_NET_WM_PID` without the extension) and gives them.
    ::testing::AssertionResult
    waitForClients(ChildProcess& program, size_t count,
                   std::vector<xcb_window_t>* windows = nullptr,
                   std::chrono::milliseconds deadline = kDefaultDeadline);
    /// Waits until none of the program's windows is managed any longer.
    ::testing::AssertionResult waitForNoClients(ChildProcess& program);

    /// Starts openbox and waits until the root's `_NET_SUPPORTING_WM_CHECK` names its window.
    ::testing::AssertionResult startWindowManager();
    /// Ends openbox and waits until it is gone.
    void stopWindowManager();
    /// Replaces the running openbox with a new one (`--replace`) and waits until it is up.
    ::testing::AssertionResult restartWindowManager();
    /// Ends the X server: every connection to it breaks.
    void stopServer();

    xcb_atom_t atom(const char* name) const;
    std::vector<xcb_window_t> clientList() const;
    xcb_window_t activeWindow() const;
    /// Whether `_NET_WM_STATE` of the window holds the named state.
    bool hasState(xcb_window_t window, const char* state) const;
    /// The X-Resource client PID (else `_NET_WM_PID`) of a window; none when unknown.
    std::optional<pid_t> clientPid(xcb_window_t window) const;
    /// Asks the window manager to activate the window, as a pager would.
    void activate(xcb_window_t window) const;
    /// Waits until the window has (or lacks) the named `_NET_WM_STATE`.
    ::testing::AssertionResult waitForState(xcb_window_t window, const char* state,
                                            bool present = true);
    /// Waits until the window is `_NET_ACTIVE_WINDOW`.
    ::testing::AssertionResult waitForActive(xcb_window_t window);

private:
    std::vector<std::string> environment() const;
    ::testing::AssertionResult waitUntilManaging();
    xcb_window_t supportingWindow() const;
    std::string path(const char* name) const;

    Options options_;
    QTemporaryDir folder_;
    std::string startError_;
    std::unique_ptr<ChildProcess> server_;
    std::unique_ptr<ChildProcess> windowManager_;
    std::vector<std::unique_ptr<ChildProcess>> programs_;
    std::string display_;
    XcbConnection connection_;
    xcb_window_t root_ = XCB_NONE;
    bool hasXRes_ = false;
};

} // namespace lullwick::test
