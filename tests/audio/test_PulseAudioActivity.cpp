// SPDX-License-Identifier: GPL-3.0-or-later
#include "PulseServer.h"
#include "Wait.h"
#include "core/AppRuleStoredForm.h"
#include "core/OtherAppsRuleStoredForm.h"
#include "monitor/audio/PulseAudioActivity.h"
#include "monitor/engine/AppMonitor.h"
#include "monitor/engine/Preferences.h"
#include "monitor/engine/RizuLogStore.h"
#include "monitor/testing/InMemoryDefaultsStore.h"
#include "monitor/testing/InMemoryWorkspace.h"
#include "monitor/testing/VirtualScheduler.h"

#include <gtest/gtest.h>

namespace lullwick {
namespace {

using test::ChildProcess;
using test::waitUntil;
using namespace std::chrono_literals;

// Runs PulseAudioActivity against a real private sound server, with separate client processes that
// play or record. Each test gets a fresh fixture and so a server of its own, started in SetUp, and
// the test body is skipped if that fails. Server and clients work in real time, so the tests poll
// for a state with a time limit instead of expecting it at once. The last test puts the whole
// engine on top, where the rule's minutes run on a virtual clock while the sound stays real.
class PulseAudioActivityTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::ensureCoreApplication(); }

    void SetUp() override { ASSERT_TRUE(server.start()); }

    // Waits until the activity lists exactly one stream matching `wanted`.
    ::testing::AssertionResult waitForStream(const PulseAudioActivity& activity,
                                             const std::function<bool(const AudioStream&)>& wanted,
                                             const std::string& what) {
        return waitUntil(
            [&] {
                // One snapshot serves both checks, so the size and the stream looked at belong
                // together. `wanted` is not called on an empty list.
                const auto streams = activity.streams();
                return streams.size() == 1 && wanted(streams.front());
            },
            what, 10s, [&] { return std::to_string(activity.streams().size()) + " streams"; });
    }

    test::PulseServer server;
};

TEST_F(PulseAudioActivityTest, FollowsPlaybackAndCaptureStreamsOfTheirProcesses) {
    PulseAudioActivity activity;
    ASSERT_TRUE(
        waitUntil([&] { return activity.isConnected(); }, "a connection to the server", 10s));
    EXPECT_TRUE(activity.streams().isEmpty());

    {
        ChildProcess player({test::audioClient(), "playback"}, server.clientEnvironment());
        ASSERT_TRUE(
            waitUntil([&] { return player.hasOutputLine("ready"); }, "the tone to play", 10s));
        ASSERT_TRUE(waitForStream(
            activity,
            [&](const AudioStream& s) {
                return !s.capture && !s.corked && s.processIdentifier == player.pid();
            },
            "the playing stream of the player's process"));

        player.send("cork");
        // The client's line tells that the cork took effect on its side; the activity hears of it
        // from the server separately, hence the second wait.
        ASSERT_TRUE(waitUntil([&] { return player.hasOutputLine("corked 1"); }, "the cork", 10s));
        ASSERT_TRUE(waitForStream(
            activity, [](const AudioStream& s) { return s.corked; }, "the stream corked"));
        player.send("uncork");
        ASSERT_TRUE(waitForStream(
            activity, [](const AudioStream& s) { return !s.corked; }, "the stream playing again"));
    }
    // The player was destroyed at the end of the block. Its stream has to be gone before the
    // recorder starts, because `waitForStream` accepts exactly one stream.
    ASSERT_TRUE(waitUntil([&] { return activity.streams().isEmpty(); }, "the stream to go", 10s));

    ChildProcess recorder({test::audioClient(), "capture"}, server.clientEnvironment());
    ASSERT_TRUE(waitForStream(
        activity,
        [&](const AudioStream& s) { return s.capture && s.processIdentifier == recorder.pid(); },
        "the capture stream of the recorder's process"));
}

TEST_F(PulseAudioActivityTest, AServerThatRestartsIsFollowedAgain) {
    PulseAudioActivity activity;
    ASSERT_TRUE(
        waitUntil([&] { return activity.isConnected(); }, "a connection to the server", 10s));
    // Held by pointer so that it can be ended in the middle of the test, before the new server
    // starts.
    auto player = std::make_unique<ChildProcess>(std::vector<std::string>{test::audioClient()},
                                                 server.clientEnvironment());
    ASSERT_TRUE(waitForStream(
        activity, [](const AudioStream&) { return true; }, "the first stream"));

    server.kill();
    ASSERT_TRUE(waitUntil([&] { return !activity.isConnected() && activity.streams().isEmpty(); },
                          "the streams of the lost server to be dropped", 10s));
    player.reset();

    ASSERT_TRUE(server.start());
    ASSERT_TRUE(waitUntil([&] { return activity.isConnected(); }, "the connection again", 20s));
    ChildProcess again({test::audioClient()}, server.clientEnvironment());
    // Matching the new client's process number rules out a stream remembered from the first
    // server.
    ASSERT_TRUE(waitForStream(
        activity, [&](const AudioStream& s) { return s.processIdentifier == again.pid(); },
        "the stream after the restart"));
}

// Once the engine ticks, a server that stays away is looked for at the ticks only: a timer of
// the activity's own would wake an idle program between them.
TEST_F(PulseAudioActivityTest, AServerThatStaysAwayIsLookedForAtTheTicks) {
    PulseAudioActivity activity;
    // Tells the activity that an engine is ticking, before the server is lost, so that its later
    // looks are left to the ticks.
    activity.tickPassed(0);
    ASSERT_TRUE(
        waitUntil([&] { return activity.isConnected(); }, "a connection to the server", 10s));

    server.kill();
    // The first look after losing a connected server is quick, on its own timer; once it found
    // nothing, the next waits for a tick.
    ASSERT_TRUE(waitUntil([&] { return activity.waitsForTick(); },
                          "the look after the quick one to wait for a tick", 20s));
    EXPECT_FALSE(activity.waitsOnTimer());
    EXPECT_FALSE(activity.isConnected());

    ASSERT_TRUE(server.start());
    ASSERT_TRUE(waitUntil(
        [&] {
            // A tick is passed only when the activity waits for one. An early look may still find
            // no server, so this repeats at each poll, and none of the rounds may fall back to a
            // timer.
            if (activity.waitsForTick()) {
                activity.tickPassed(AppMonitor::tickInterval);
            }
            EXPECT_FALSE(activity.waitsOnTimer());
            return activity.isConnected();
        },
        "the connection again at a tick", 20s));
}

// The engine over the real server: the app is a shell whose child plays, so the stream is
// placed through the real process tree.
TEST_F(PulseAudioActivityTest, AnAppPlayingIsHiddenOnlyItsMinutesAfterTheSoundStops) {
    VirtualClock clock{Instant{800'000'000.0}};
    VirtualScheduler scheduler{clock};
    const Instant start = clock.now();
    InMemoryDefaultsStore store;
    // Marks the default rules as already added, so the hide rule stored below is the one the test
    // works with.
    store.setBool("defaultRulesAdded", true);
    store.setObject("rules", QByteArray::fromStdString(StoredForm<std::vector<AppRule>>::encode(
                                 {AppRule("org.x.Player", "Player", AppRule::Action::hide, 5)})));
    store.setObject("otherApps", QByteArray::fromStdString(StoredForm<OtherAppsRule>::encode(
                                     OtherAppsRule(OtherAppsRule::Mode::leaveAlone, 5))));

    // The trailing `:` gives the shell something left to do, so it cannot replace itself with the
    // client. The sound then comes from a child process, while the workspace knows only the
    // shell's number.
    ChildProcess shell({"sh", "-c", test::audioClient() + " playback; :"},
                       server.clientEnvironment());
    InMemoryWorkspace workspace;
    auto player =
        workspace.launch(QStringLiteral("org.x.Player"), QStringLiteral("Player"), shell.pid());
    PulseAudioActivity activity;
    Preferences preferences(store, [] { return std::vector<AppRule>{}; });
    RizuLogStore log(store, clock);
    AppMonitor monitor(preferences, log, workspace, clock, scheduler, &activity);

    // The server lists a stream a moment before its client may cork it.
    ASSERT_TRUE(waitUntil([&] { return shell.hasOutputLine("ready"); }, "the tone to play", 10s));
    // The clock may only be moved once the monitor has heard the stream; the virtual ten minutes
    // pass at once and would otherwise go by in silence.
    ASSERT_TRUE(waitUntil([&] { return monitor.audioUse("org.x.Player").playing; },
                          "the player's child to be heard", 10s));
    // 600 seconds are twice the rule's 5 minutes, so a hide would have been due by now if playing
    // did not hold it back.
    scheduler.advanceTo(start + 600);
    EXPECT_EQ(player->hideRequests(), 0);

    shell.send("cork");
    ASSERT_TRUE(waitUntil([&] { return shell.hasOutputLine("corked 1"); }, "the cork", 10s));
    // Waiting in real time leaves the virtual clock at 600 seconds, so the silence begins exactly
    // there.
    ASSERT_TRUE(waitUntil([&] { return !monitor.audioUse("org.x.Player").inUse(); },
                          "the corked player to count as silent", 10s));
    // The rule's 5 minutes are 300 seconds. The checks lie 15 seconds to either side: at 285
    // nothing may have happened, at 315 the app must have been asked to hide exactly once.
    scheduler.advanceTo(start + 600 + 285);
    EXPECT_EQ(player->hideRequests(), 0);
    scheduler.advanceTo(start + 600 + 315);
    EXPECT_EQ(player->hideRequests(), 1);
}

} // namespace
} // namespace lullwick
