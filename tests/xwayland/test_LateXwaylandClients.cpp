// SPDX-License-Identifier: GPL-3.0-or-later
// XWayland is connected to only while its server runs, and again after it went away.
#include "ChildProcess.h"
#include "Wait.h"
#include "monitor/testing/InMemoryXwaylandClients.h"
#include "monitor/workspace/xwayland/LateXwaylandClients.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace lullwick;
using namespace std::chrono_literals;

namespace {

using Windows = XwaylandClients::Windows;

// Checks when a LateXwaylandClients looks for a server, connects to it and lets it go, with no
// real XWayland involved. The fixture passes it two callbacks, one telling whether a server runs
// and one making an in-memory connection, and counts the calls to each. Tests flip the flags the
// callbacks read, then ask about a process and compare answers and counts. The last test stands
// apart and checks isServing against a real child process.
class LateXwayland : public ::testing::Test {
protected:
    void SetUp() override { test::ensureCoreApplication(); }

    // With the default of an hour the periodic look cannot come due during a test, so a connection
    // must come from construction or from a question.
    std::unique_ptr<LateXwaylandClients> make(std::chrono::milliseconds lookEvery = 1h) {
        return std::make_unique<LateXwaylandClients>(
            [this] {
                ++looks;
                return running;
            },
            [this]() -> std::unique_ptr<XwaylandClients> {
                ++connects;
                auto clients = std::make_unique<InMemoryXwaylandClients>();
                // Process 42 gets an answer other than none or unknown, so seeing it proves that
                // the question reached this connection.
                clients->setProcess(42, Windows::lackDelete);
                clients->setSettled(settledOnConnect);
                // Ownership goes to the caller; the raw pointer is good only while that connection
                // is kept.
                last = clients.get();
                return clients;
            },
            lookEvery);
    }

    bool running = false;
    // Read at the moment of connecting; changing it later does not touch a connection already
    // made.
    bool settledOnConnect = true;
    int looks = 0;
    int connects = 0;
    InMemoryXwaylandClients* last = nullptr;
};

TEST_F(LateXwayland, WithoutAServerNothingIsConnectedAndNoWindowIsAnX11One) {
    const auto clients = make();
    EXPECT_EQ(clients->ofProcess(42), Windows::none);
    EXPECT_EQ(clients->ofAppId(QStringLiteral("org.example.App")), Windows::none);
    EXPECT_EQ(connects, 0);
    EXPECT_FALSE(clients->isConnected());
}

TEST_F(LateXwayland, AServerThatStartsLaterIsConnectedToOnItsOwn) {
    const auto clients = make(5ms);
    running = true;
    ASSERT_TRUE(test::waitUntil([&] { return clients->isConnected(); }, "a connection"));
    EXPECT_EQ(connects, 1);
    // Taken before the question below, so neither the question nor the timer may add a look.
    const int looksWhenConnected = looks;
    EXPECT_EQ(clients->ofProcess(42), Windows::lackDelete);
    // Once connected, no more looks at the processes.
    test::processEvents();
    EXPECT_EQ(looks, looksWhenConnected);
}

TEST_F(LateXwayland, AQuestionWhileTheServerRunsButIsNotReadYetIsNotAnswered) {
    const auto clients = make();
    running = true;
    settledOnConnect = false;
    // The question itself makes the connection. The answer is unknown rather than none, since
    // windows not read yet are not the same as no windows.
    EXPECT_EQ(clients->ofProcess(42), Windows::unknown);
    EXPECT_EQ(connects, 1);
}

TEST_F(LateXwayland, AServerThatWentAwayIsConnectedToAgainWhenOneRuns) {
    running = true;
    // The server already runs here, so the connection exists right after construction, before any
    // question.
    const auto clients = make();
    ASSERT_TRUE(clients->isConnected());
    last->setLost(true);
    running = false;
    EXPECT_EQ(clients->ofProcess(42), Windows::none);
    EXPECT_FALSE(clients->isConnected());
    running = true;
    // Unsettled this time, so unknown can only come from the second connection, not from the first
    // one's answer.
    settledOnConnect = false;
    EXPECT_EQ(clients->ofProcess(42), Windows::unknown);
    EXPECT_EQ(connects, 2);
}

// A stand-in named Xwayland, started as compositors start theirs: with its display first.
TEST(LateXwaylandServing, TheServerIsTheXwaylandProcessNamingTheDisplay) {
    test::ensureCoreApplication();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Xwayland"));
    QFile script(path);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nwhile :; do sleep 1; done\n");
    // Closing writes the content out, and Linux can refuse to run a file that is still open for
    // writing.
    script.close();
    ASSERT_TRUE(script.setPermissions(QFile::ReadOwner | QFile::ExeOwner));
    // Process id 12345 gives :62345. The range 60000 to 64999 is far above usual displays, and the
    // id keeps parallel runs mostly apart.
    const std::string display = ":" + std::to_string(60000 + getpid() % 5000);
    EXPECT_FALSE(LateXwaylandClients::isServing(QString::fromStdString(display)));
    test::ChildProcess server({path.toStdString(), display, "-rootless"}, {});
    ASSERT_TRUE(test::waitUntil(
        [&] { return LateXwaylandClients::isServing(QString::fromStdString(display)); },
        "the stand-in to be seen"));
    struct Case {
        std::string display;
        bool serving;
    };
    // For :62345, the unix prefix and the screen suffix .0 name the same display, while :623451
    // must not match by its beginning. Without a number there is no display to serve.
    for (const Case& c :
         {Case{display, true}, Case{"unix" + display, true}, Case{display + ".0", true},
          Case{display + "1", false}, Case{"", false}, Case{":", false}}) {
        EXPECT_EQ(LateXwaylandClients::isServing(QString::fromStdString(c.display)), c.serving)
            << c.display;
    }
}

} // namespace
