// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ChildProcess.h"
#include "Wait.h"
#include "WaylandCompositor.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lullwick::test {

/// A private headless sway for one test, on the shared Wayland harness: its own runtime folder,
/// home and config, run as `nobody` when the tests run as root (sway refuses root), with no
/// Xwayland, up once its display and its IPC both answer. Programs started through it get its
/// display and IPC socket. Everything is stopped by the destructor, also when the test failed.
///
///     TestSway sway;
///     ASSERT_TRUE(sway.isUp());
///     auto& foot = sway.launch({"foot", "--app-id", "org.example.Term"});
///     ASSERT_TRUE(sway.waitForWindow([&](const auto& w) { return w.pid == foot.pid(); }));
///
/// The harness reads sway's state over its IPC with a connection of its own, so a test checks
/// what sway did, not what the code under test believes.
class TestSway {
public:
    /// A window as the harness sees it in sway's tree.
    struct Window {
        long long conId = 0;
        std::string appId;
        std::string title;
        int pid = -1;
        bool focused = false;
        bool floating = false;
        bool inScratchpad = false;
    };
    using Windows = std::vector<Window>;

    struct Options {
        /// Run Xwayland beside it; see `waitForXwayland`.
        bool xwayland = false;
    };

    TestSway() : TestSway(Options{}) {}
    explicit TestSway(Options options);
    TestSway(const TestSway&) = delete;
    TestSway& operator=(const TestSway&) = delete;
    ~TestSway();

    /// Success once sway's display socket exists and its IPC answers; else what failed.
    ::testing::AssertionResult isUp() const;
    /// The display socket, as an absolute path.
    const std::string& waylandSocket() const { return waylandSocket_; }
    /// sway's IPC socket.
    const std::string& ipcSocket() const { return ipcSocket_; }
    /// Waits until sway has said which display its Xwayland serves, and learns it (e.g. ":3").
    ::testing::AssertionResult waitForXwayland();
    const std::string& xwaylandDisplay() const { return xwaylandDisplay_; }

    /// Starts a program on this display as sway's user, in sway's environment.
    ChildProcess& launch(const std::vector<std::string>& argv,
                         const std::vector<std::string>& environment = {});

    /// Runs a sway command; true when sway answered that it succeeded.
    bool command(const std::string& text) const;
    /// The windows in sway's tree now; empty when the IPC does not answer.
    Windows windows() const;
    /// Waits until a window satisfies `condition`, and gives it.
    std::optional<Window>
    waitForWindow(const std::function<bool(const Window&)>& condition, const std::string& what,
                  std::chrono::milliseconds deadline = kDefaultDeadline) const;
    /// Waits until no window satisfies `condition`.
    ::testing::AssertionResult waitForNoWindow(const std::function<bool(const Window&)>& condition,
                                               const std::string& what) const;

    /// Ends sway: every connection to it breaks. Its programs are stopped after it.
    void stop();
    /// Kills sway at once, as a crash would, leaving its programs to notice.
    void crash();

private:
    std::optional<std::string> request(unsigned type, const std::string& payload) const;

    WaylandCompositor compositor_;
    std::string startError_;
    std::string waylandSocket_;
    std::string ipcSocket_;
    std::string xwaylandDisplay_;
};

/// Describes windows for failure messages.
std::string describe(const TestSway::Windows& windows);

} // namespace lullwick::test
