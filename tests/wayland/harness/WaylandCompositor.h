// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ChildProcess.h"
#include "Wait.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace lullwick::test {

/// A private Wayland compositor for one test, and the clients the test starts on it. Each
/// compositor has its own 0700 XDG_RUNTIME_DIR and HOME (config, data and cache inside), so
/// parallel tests never meet. When the test runs as root and the compositor refuses root, it
/// runs as `nobody` (uid 65534) with those folders handed to it. Everything is stopped by the
/// destructor, also when the test failed.
///
///     WaylandCompositor::Options options;
///     options.command = {"sway", "-c", config};
///     options.socketName = "wayland-1";
///     options.unprivileged = true;
///     WaylandCompositor compositor(options);
///     ASSERT_TRUE(compositor.isUp());
///     auto& client = compositor.launchClient({"--app-id", "org.example.Editor"});
///     ASSERT_TRUE(compositor.waitForReady(client));
class WaylandCompositor {
public:
    struct Options {
        /// The compositor's command line; "{socket}" in an argument becomes the socket name.
        std::vector<std::string> command;
        /// Added to the compositor's environment ("NAME=value").
        std::vector<std::string> environment;
        /// Run the compositor as `nobody` when the test runs as root.
        bool unprivileged = false;
        /// The socket the compositor opens in its runtime folder: the name it is given, or the
        /// one it picks itself ("wayland-1" for sway in a fresh folder, tried as `nobody`).
        std::string socketName = "wayland-lullwick";
        /// Files written into the private HOME before the start: path relative to it, content.
        std::vector<std::pair<std::string, std::string>> homeFiles;
        /// How long it may take to open its socket and answer.
        std::chrono::milliseconds startDeadline = kStartDeadline;
    };

    explicit WaylandCompositor(Options options);
    WaylandCompositor(const WaylandCompositor&) = delete;
    WaylandCompositor& operator=(const WaylandCompositor&) = delete;
    ~WaylandCompositor();

    /// Success once the compositor answers a client on its socket; else what failed.
    ::testing::AssertionResult isUp() const;
    /// The socket's absolute path: what `wl_display_connect` takes.
    std::string socketPath() const;
    const std::string& socketName() const { return options_.socketName; }
    /// The private folders; `home()` holds .config, .local/share and .cache.
    std::string runtimeDir() const;
    std::string home() const;
    /// A file in the test's scratch folder (not handed to the compositor), e.g. for logs.
    std::string scratchPath(const std::string& name) const;
    /// The environment a client of this compositor needs (WAYLAND_DISPLAY, XDG folders, Qt's
    /// and GTK's Wayland backends).
    std::vector<std::string> clientEnvironment() const;

    /// Starts a program on this compositor, with `environment` added to the client's.
    ChildProcess& launch(const std::vector<std::string>& argv,
                         const std::vector<std::string>& environment = {});
    /// Starts the Wayland test client (tests/wayland/client/main.cpp) with these options.
    ChildProcess& launchClient(const std::vector<std::string>& arguments);
    /// The test client's path.
    static std::string clientPath();
    /// Waits until the test client said "ready" (every window shown) or ended.
    ::testing::AssertionResult waitForReady(ChildProcess& client,
                                            std::chrono::milliseconds deadline = kDefaultDeadline);

    /// What a program started here wrote to stderr so far (the compositor's with null).
    std::string errorOutput(const ChildProcess* program = nullptr) const;

    ChildProcess* process() const { return compositor_.get(); }
    /// Ends the compositor: every client's connection breaks.
    void stop();
    /// Starts the compositor again on the same socket and folders, after `stop` or `kill`.
    ::testing::AssertionResult restart();
    /// Kills the compositor at once, as a crash would: it tells its clients nothing first.
    void kill();

private:
    void start();
    bool prepareFolders();
    bool accepts() const;
    bool answers(std::chrono::milliseconds deadline) const;
    std::string startLog() const;

    Options options_;
    QTemporaryDir scratch_;
    std::string startError_;
    std::unique_ptr<ChildProcess> compositor_;
    std::vector<std::unique_ptr<ChildProcess>> programs_;
    std::vector<std::string> logs_;
};

} // namespace lullwick::test
