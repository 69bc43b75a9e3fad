// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/audio/AudioUse.h"

#include <gtest/gtest.h>
#include <map>

namespace lullwick {
namespace {

// A small process tree: 100 is the browser, 150 its renderer, 151 the renderer's audio child;
// 200 is the editor; 300 a process of no listed app; 7 and 8 point at each other.
const std::map<qint32, qint32> parents = {{150, 100}, {151, 150}, {100, 1}, {200, 1},
                                          {300, 1},   {7, 8},     {8, 7}};

// The climb from 151 goes over 150 and 100 to 1, which has no entry and so ends it. From 7 it goes
// to 8 and back without ever reaching an end, so audioUseByApp has to stop by itself.
std::optional<qint32> parentOf(qint32 pid) {
    const auto found = parents.find(pid);
    return found != parents.end() ? std::optional<qint32>(found->second) : std::nullopt;
}

// The last app has the process ID -1, the same value as a stream of an unknown process. Such a
// stream must not be placed on it, which the case "an unknown process" checks.
const QList<AudioInstance> instances = {
    {"org.x.Browser", 100}, {"org.x.Editor", 200}, {"org.x.Sandboxed", 400}, {"org.x.Remote", -1}};

// A stream that is neither capturing nor corked. The app ID stays empty unless the case is about a
// sandbox.
AudioStream playing(qint32 pid, QString appId = {}) {
    return AudioStream{1, false, false, pid, std::move(appId)};
}

// An app without any use is absent from `expected` rather than present with two false values. In
// AudioUse the first value is playing, the second recording.
struct Case {
    const char* what;
    QList<AudioStream> streams;
    std::map<std::string, AudioUse> expected;
};

class AudioUseTest : public ::testing::TestWithParam<Case> {};

// `what` is printed on failure, since the parameter itself has no readable form.
TEST_P(AudioUseTest, PlacesStreamsOnTheirApps) {
    EXPECT_EQ(audioUseByApp(GetParam().streams, instances, parentOf), GetParam().expected)
        << GetParam().what;
}

// Corking matters only for playback: the corked stream with capture false gives nothing, the
// corked one with capture true still counts as recording. The app ID decides only where the
// process leads to no app.
INSTANTIATE_TEST_SUITE_P(
    Streams, AudioUseTest,
    ::testing::Values(
        Case{"the app's own process plays", {playing(200)}, {{"org.x.Editor", {true, false}}}},
        Case{"a grandchild of the app plays", {playing(151)}, {{"org.x.Browser", {true, false}}}},
        Case{"a corked stream keeps nothing in use", {AudioStream{1, false, true, 200, {}}}, {}},
        Case{"a capture stream counts, corked or not",
             {AudioStream{2, true, true, 200, {}}},
             {{"org.x.Editor", {false, true}}}},
        Case{"playing and recording at once",
             {playing(200), AudioStream{2, true, false, 151, {}}},
             {{"org.x.Editor", {true, false}}, {"org.x.Browser", {false, true}}}},
        Case{"a process of no listed app", {playing(300)}, {}},
        Case{"an unknown process", {playing(-1)}, {}},
        Case{"a loop in the parents ends", {playing(7)}, {}},
        Case{"the sandbox's app ID names a running app",
             {playing(-1, QStringLiteral("org.x.Sandboxed"))},
             {{"org.x.Sandboxed", {true, false}}}},
        Case{"the process wins over the app ID",
             {playing(200, QStringLiteral("org.x.Sandboxed"))},
             {{"org.x.Editor", {true, false}}}},
        Case{"an app ID of no running app", {playing(-1, QStringLiteral("org.x.Gone"))}, {}}));

} // namespace
} // namespace lullwick
