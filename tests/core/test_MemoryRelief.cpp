// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/MemoryRelief.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace lullwick {
namespace {

using Action = AppRule::Action;
using Mode = OtherAppsRule::Mode;
using testing::ElementsAre;
using testing::IsEmpty;

// Covers the two steps that choose an app to quit when memory is needed. The first, candidates,
// filters the running apps down to those that may be quit, in the order of the rows. The second,
// first, takes measured sizes with idle times and returns the position of the one to quit. The two
// are tested apart, with measurements written by hand.
const Instant now{800'000'000};

// The third argument marks an app in front; rows built here are never hidden.
RunningAppState idle(std::string id, Duration unused, bool active = false) {
    return RunningAppState{std::move(id), active, false, now - unused};
}

const std::vector<AppRule> rules = {
    AppRule("org.x.Editor", "Editor", Action::quit, 60),
    AppRule("org.x.Player", "Player", Action::hide, 60),
    AppRule("org.x.Terminal", "Terminal", Action::never, 60),
    AppRule("org.suite.*", "Suite", Action::quit, 120),
    // An exact rule wins over the wildcard that covers it.
    AppRule("org.suite.Keep", "Keep", Action::never, 60),
};

TEST(MemoryRelief, OnlyAppsRuledToQuitAndUnusedPastTheFloor) {
    // The floor is far shorter than the rules' own minutes: the Editor qualifies after 600 seconds
    // although its rule says 60 minutes. 301 seconds pass and 299 do not.
    const std::vector<RunningAppState> apps = {
        idle("org.x.Editor", 600),       idle("org.x.Player", 3000),   idle("org.x.Terminal", 3000),
        idle("org.suite.Writer", 301),   idle("org.suite.Keep", 3000), idle("org.other.Fresh", 299),
        idle("org.other.Unruled", 3000),
    };
    EXPECT_THAT(MemoryRelief::candidates(rules, OtherAppsRule(Mode::leaveAlone, 5), apps, now, {}),
                ElementsAre("org.x.Editor", "org.suite.Writer"));
    // Only the quit mode lets in apps without a rule. "org.other.Fresh" stays out as it is below
    // the floor.
    EXPECT_THAT(MemoryRelief::candidates(rules, OtherAppsRule(Mode::quit, 30), apps, now, {}),
                ElementsAre("org.x.Editor", "org.suite.Writer", "org.other.Unruled"));
    for (const Mode mode : {Mode::hide, Mode::preview}) {
        EXPECT_THAT(MemoryRelief::candidates(rules, OtherAppsRule(mode, 30), apps, now, {}),
                    ElementsAre("org.x.Editor", "org.suite.Writer"));
    }
}

TEST(MemoryRelief, NeverAnAppInUseOrTheProgramItself) {
    // A second instance in front, or kept in use by sound, keeps the whole app.
    const std::vector<RunningAppState> apps = {
        idle("org.x.Editor", 3000), idle("org.other.A", 3000), idle("org.x.Editor", 0, true),
        idle("org.other.Lullwick", 3000), idle("org.other.B", 3000, true)};
    // The Editor's first row alone would qualify; its active second row takes the identifier out.
    EXPECT_THAT(MemoryRelief::candidates(rules, OtherAppsRule(Mode::quit, 30), apps, now,
                                         std::string("org.other.Lullwick")),
                ElementsAre("org.other.A"));
}

TEST(MemoryRelief, EachAppOnceByItsFirstRow) {
    const std::vector<RunningAppState> apps = {idle("org.x.Editor", 3000),
                                               idle("org.x.Editor", 3000)};
    EXPECT_THAT(MemoryRelief::candidates(rules, OtherAppsRule(Mode::leaveAlone, 5), apps, now, {}),
                ElementsAre("org.x.Editor"));
    EXPECT_THAT(MemoryRelief::candidates(rules, OtherAppsRule(Mode::quit, 5), {}, now, {}),
                IsEmpty());
}

struct FirstCase {
    const char* name;
    std::vector<MemoryRelief::Measured> measured;
    // A position in measured, empty only when there is nothing to choose from.
    std::optional<std::size_t> expected;
};

// GoogleTest finds this by its name and prints the case's label in place of its raw contents.
void PrintTo(const FirstCase& c, std::ostream* out) {
    *out << c.name;
}

class First : public testing::TestWithParam<FirstCase> {};

TEST_P(First, GivesBackTheMostPerMinuteUnused) {
    EXPECT_EQ(MemoryRelief::first(GetParam().measured), GetParam().expected);
}

constexpr std::uint64_t mib = 1024 * 1024;

// In the tie both apps come to 60 MiB a minute, 600 over 10 and 1200 over 20, and the earlier
// position wins. A missing size ranks below a known one, even a single byte over two hours or a
// size of zero.
INSTANTIATE_TEST_SUITE_P(
    MemoryRelief, First,
    testing::Values(
        FirstCase{"nothing", {}, std::nullopt},
        FirstCase{"biggest among equally idle",
                  {{100 * mib, 3600}, {900 * mib, 3600}, {500 * mib, 3600}},
                  1},
        // 900 MiB over 90 min is 10 MiB a minute; 400 MiB over 10 min is 40.
        FirstCase{"per minute, not in all", {{900 * mib, 5400}, {400 * mib, 600}}, 1},
        FirstCase{"the earlier on a tie", {{600 * mib, 600}, {1200 * mib, 1200}}, 0},
        FirstCase{"no figure comes last", {{std::nullopt, 600}, {1, 7200}}, 1},
        FirstCase{
            "no figure at all still gives one", {{std::nullopt, 600}, {std::nullopt, 900}}, 0},
        FirstCase{"a zero figure still beats none", {{std::nullopt, 600}, {0, 900}}, 1}));

} // namespace
} // namespace lullwick
