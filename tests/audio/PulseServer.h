// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ChildProcess.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace lullwick::test {

/// A private PulseAudio server with a null sink and a null source, as an unprivileged user when
/// the tests run as root (it refuses root). Sets PULSE_SERVER for this process, so libpulse
/// clients made here and the programs the test starts reach it. Ends with the object.
///
///     PulseServer server;
///     ASSERT_TRUE(server.start());
///     ChildProcess player({audioClient(), "playback"}, server.clientEnvironment());
class PulseServer {
public:
    PulseServer();
    ~PulseServer();

    /// Starts the server and waits until it answers; false (with a message) when it did not.
    ::testing::AssertionResult start();
    /// Ends it at once, as a crash would.
    void kill();
    const std::string& socketPath() const { return socket_; }
    /// "PULSE_SERVER=unix:…" for programs the test starts.
    std::vector<std::string> clientEnvironment() const;

private:
    QTemporaryDir dir_;
    std::string socket_;
    std::unique_ptr<ChildProcess> server_;
};

/// The path of the test sound client.
std::string audioClient();

} // namespace lullwick::test
