// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/AppRuleStoredForm.h"
#include "core/OtherAppsRuleStoredForm.h"
#include "monitor/engine/AppMonitor.h"
#include "monitor/engine/Preferences.h"
#include "monitor/engine/RizuLogStore.h"
#include "monitor/testing/InMemoryAudioActivity.h"
#include "monitor/testing/InMemoryDefaultsStore.h"
#include "monitor/testing/InMemoryWorkspace.h"
#include "monitor/testing/VirtualScheduler.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace lullwick {
namespace {

using Action = AppRule::Action;
using Mode = OtherAppsRule::Mode;

// A player with a hide rule of 5 minutes, in the background from the start, its sound made by
// a child process.
class AppMonitorAudioTest : public ::testing::Test {
protected:
    // Qt allows one application object per process, so an existing one is kept. QCoreApplication
    // holds on to argc and argv for its whole life, which is why they are static, and the object
    // itself is left alive until the process ends.
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "test_AppMonitorAudio";
        static char* argv[] = {name, nullptr};
        if (QCoreApplication::instance() == nullptr) {
            new QCoreApplication(argc, argv);
        }
    }

    static constexpr qint32 playerPid = 4100;
    static constexpr qint32 playerChild = 4101;

    // The order of these members matters. The scheduler and the start time are initialised from
    // the clock, and destruction runs backwards, so the monitor goes before the log, preferences,
    // workspace and audio source it was given.
    VirtualClock clock{Instant{800'000'000.0}};
    VirtualScheduler scheduler{clock};
    InMemoryDefaultsStore store;
    InMemoryWorkspace workspace;
    InMemoryAudioActivity audio;
    std::unique_ptr<Preferences> preferences;
    std::unique_ptr<RizuLogStore> log;
    std::unique_ptr<AppMonitor> monitor;
    Instant start = clock.now();
    InMemoryWorkspace::App player;

    AppMonitorAudioTest() {
        store.setBool("defaultRulesAdded", true);
        // The store is filled before Preferences is created on it. The default rules passed in
        // below are an empty list, so the player's rule is the only one.
        store.setObject("rules", QByteArray::fromStdString(StoredForm<std::vector<AppRule>>::encode(
                                     {AppRule("org.x.Player", "Player", Action::hide, 5)})));
        store.setObject("otherApps", QByteArray::fromStdString(StoredForm<OtherAppsRule>::encode(
                                         OtherAppsRule(Mode::leaveAlone, 5))));
        player =
            workspace.launch(QStringLiteral("org.x.Player"), QStringLiteral("Player"), playerPid);
        // Streams name the child process. This link lets the monitor credit their sound to the
        // player.
        audio.setParent(playerChild, playerPid);
        preferences = std::make_unique<Preferences>(store, [] { return std::vector<AppRule>{}; });
        log = std::make_unique<RizuLogStore>(store, clock);
        // Created last, because its first tick runs during construction and the player must
        // already be there for its idle time to begin at the start.
        monitor =
            std::make_unique<AppMonitor>(*preferences, *log, workspace, clock, scheduler, &audio);
    }

    void at(Duration seconds) { scheduler.advanceTo(start + seconds); }
    void sound(bool capture, bool corked) {
        // Replaces the whole set of streams with a single one.
        audio.setStreams({AudioStream{1, capture, corked, playerChild, {}}});
    }
    void silence() { audio.setStreams({}); }
};

// The source waits for the ticks to look for a missing server again, so each must reach it.
TEST_F(AppMonitorAudioTest, TheSourceHearsOfEachTickWithTheTimeSinceTheLast) {
    // The first tick has no predecessor and reports 0. Those at 15, 30 and 45 report 15 each.
    EXPECT_EQ(audio.ticks(), std::vector<Duration>{0});
    at(45);
    EXPECT_EQ(audio.ticks(), (std::vector<Duration>{0, 15, 15, 15}));
}

TEST_F(AppMonitorAudioTest, PlayingKeepsTheAppInUseAndItsIdleTimeStartsWhenTheSoundStops) {
    sound(false, false);
    EXPECT_EQ(monitor->audioUse("org.x.Player"), (AudioUse{true, false}));
    at(3600);
    EXPECT_EQ(player->hideRequests(), 0);
    EXPECT_TRUE(log->log().entries.empty());

    // The idle time starts at the moment the stream disappears, without waiting for a tick. The
    // hide is then due at 3600 + 300 = 3900, and the hour of playing counts for nothing.
    silence();
    EXPECT_EQ(monitor->audioUse("org.x.Player"), AudioUse{});
    EXPECT_EQ(monitor->clock().idleSince("org.x.Player", Instant{0}), start + 3600);
    at(3600 + 299);
    EXPECT_EQ(player->hideRequests(), 0);
    at(3600 + 300);
    EXPECT_EQ(player->hideRequests(), 1);
}

TEST_F(AppMonitorAudioTest, ACorkedStreamDoesNotCountACaptureStreamDoes) {
    sound(false, true);
    at(300);
    EXPECT_EQ(player->hideRequests(), 1);

    sound(true, false);
    // The first field stands for playback and the second for capture. A corked stream sets
    // neither, which is why the player was hidden at 300 as if it were silent.
    EXPECT_EQ(monitor->audioUse("org.x.Player"), (AudioUse{false, true}));
    at(1200);
    EXPECT_EQ(player->hideRequests(), 1);
}

TEST_F(AppMonitorAudioTest, TheSwitchOffLetsSoundCountForNothing) {
    sound(false, false);
    at(60);
    // The stream goes on playing, but the switch takes effect at once. The idle time starts at 60,
    // so the tick at 345 is too early and the one at 360 hides the player.
    preferences->setSparesAppsUsingSound(false);
    EXPECT_EQ(monitor->audioUse("org.x.Player"), AudioUse{});
    EXPECT_EQ(store.boolValue("sparesAppsUsingSound"), false);
    // Off, the sound stopped counting at that moment.
    at(60 + 299);
    EXPECT_EQ(player->hideRequests(), 0);
    at(60 + 300);
    EXPECT_EQ(player->hideRequests(), 1);
}

TEST_F(AppMonitorAudioTest, AStreamOfAnAppThatEndedLeavesNoIdleTimeBehind) {
    sound(false, false);
    at(30);
    workspace.end(player);
    // A sound that stops normally starts an idle time. Here the app has already ended, and an
    // entry made now would give a later launch a head start.
    silence();
    EXPECT_EQ(monitor->clock().idleSince("org.x.Player", Instant{0}), Instant{0});
}

} // namespace
} // namespace lullwick
