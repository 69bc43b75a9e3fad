// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/IdleClock.h"

#include <cstdint>
#include <functional>
#include <gtest/gtest.h>

namespace lullwick {
namespace {

// Pins down how IdleClock keeps, for an app identifier, the instant since which that app counts as
// unused. The fixture hands each test a fresh clock; the test feeds it events and reads back
// through idleSince. The steps share that one clock, so a later expectation depends on the calls
// before it.
const Instant t0{1000};
// Lies below the instants stored here, which start at 1000, so an answer equal to it proves that
// no entry exists.
const Instant fallback{-1};

class IdleClockTest : public ::testing::Test {
protected:
    IdleClock clock;
};

TEST_F(IdleClockTest, NewClockIsEmptyAndAnswersWithTheFallback) {
    EXPECT_TRUE(clock.isEmpty());
    EXPECT_EQ(clock.idleSince("a", fallback), fallback);
}

TEST_F(IdleClockTest, SawRunningKeepsTheOlderInstant) {
    clock.sawRunning("a", t0);
    // A second sighting must not push the idle start forward, or an app that is seen again and
    // again would never reach its limit.
    clock.sawRunning("a", t0 + 60);
    EXPECT_EQ(clock.idleSince("a", fallback), t0);
    EXPECT_EQ(clock.idleSince("b", fallback), fallback);
}

TEST_F(IdleClockTest, BecameInactiveReplacesOrAdds) {
    clock.sawRunning("a", t0);
    clock.becameInactive("a", t0 + 60);
    clock.becameInactive("b", t0 + 5);
    EXPECT_EQ(clock.idleSince("a", fallback), t0 + 60);
    EXPECT_EQ(clock.idleSince("b", fallback), t0 + 5);
    // An earlier instant replaces a later one too.
    clock.becameInactive("a", t0);
    EXPECT_EQ(clock.idleSince("a", fallback), t0);
}

TEST_F(IdleClockTest, ForgetDropsOnlyThatApp) {
    clock.sawRunning("a", t0);
    clock.sawRunning("b", t0);
    clock.forget("a");
    // Forgetting an identifier without an entry has no effect.
    clock.forget("never seen");
    EXPECT_EQ(clock.idleSince("a", fallback), fallback);
    EXPECT_EQ(clock.idleSince("b", fallback), t0);
    // A forgotten app starts afresh: the old t0 is gone, so t0 + 30 is kept although it is later.
    clock.sawRunning("a", t0 + 30);
    EXPECT_EQ(clock.idleSince("a", fallback), t0 + 30);
}

TEST_F(IdleClockTest, RestartAllResetsExistingEntriesAndAddsNone) {
    clock.restartAll(t0);
    EXPECT_TRUE(clock.isEmpty());
    EXPECT_EQ(clock, IdleClock());

    clock.sawRunning("a", t0);
    clock.becameInactive("b", t0 + 10);
    clock.restartAll(t0 + 100);
    EXPECT_EQ(clock.idleSince("a", fallback), t0 + 100);
    EXPECT_EQ(clock.idleSince("b", fallback), t0 + 100);
    EXPECT_EQ(clock.idleSince("c", fallback), fallback);

    // Entries are added in the opposite order and by another method, so equality must depend on
    // the stored instants and not on how they got there.
    IdleClock expected;
    expected.sawRunning("b", t0 + 100);
    expected.sawRunning("a", t0 + 100);
    EXPECT_EQ(clock, expected);
}

// What a caller read stays true while the generation is the same: every change moves it, and
// reads and a look at a known app do not.
TEST_F(IdleClockTest, TheGenerationMovesWithEveryChangeAndOnlyThen) {
    clock.sawRunning("a", t0);
    const struct {
        const char* what;
        std::function<void(IdleClock&)> step;
        bool changes;
    } cases[] = {
        {"a new app", [](IdleClock& c) { c.sawRunning("b", t0); }, true},
        {"a known app seen", [](IdleClock& c) { c.sawRunning("a", t0 + 60); }, false},
        {"a read", [](IdleClock& c) { (void)c.idleSince("a", fallback); }, false},
        {"an app leaving the front", [](IdleClock& c) { c.becameInactive("a", t0 + 90); }, true},
        {"an unknown app forgotten", [](IdleClock& c) { c.forget("zzz"); }, false},
        {"an app forgotten", [](IdleClock& c) { c.forget("b"); }, true},
        {"a restart", [](IdleClock& c) { c.restartAll(t0 + 120); }, true},
    };
    // The cases run in order on one clock. Forgetting "b" counts as a change because the first
    // case added it.
    for (const auto& c : cases) {
        const std::uint64_t before = clock.generation();
        c.step(clock);
        EXPECT_EQ(clock.generation() != before, c.changes) << c.what;
    }
}

TEST_F(IdleClockTest, IdentifiersAreCaseSensitive) {
    clock.sawRunning("com.example.App", t0);
    EXPECT_EQ(clock.idleSince("com.example.app", fallback), fallback);
}

} // namespace
} // namespace lullwick
