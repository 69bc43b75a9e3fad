// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/RizuLog.h"

#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <string>
#include <vector>

using lullwick::FreedMemory;
using lullwick::Instant;
using lullwick::RizuFailure;
using lullwick::RizuLog;
using lullwick::RizuLogEntry;
using lullwick::RizuOutcome;
using lullwick::Uuid;
using Action = lullwick::AppRule::Action;

namespace {

// Writes n into the last four bytes, highest byte first, so different numbers give different ids.
// For example 1000 is 3 * 256 + 232, which puts 3 in byte 14 and 232 in byte 15.
Uuid uuidNumber(unsigned n) {
    Uuid::Bytes bytes{};
    bytes[12] = static_cast<std::uint8_t>(n >> 24);
    bytes[13] = static_cast<std::uint8_t>(n >> 16);
    bytes[14] = static_cast<std::uint8_t>(n >> 8);
    bytes[15] = static_cast<std::uint8_t>(n);
    return Uuid(bytes);
}

// The common base instant: entries are dated here unless a test says otherwise, and later events
// are written as start plus seconds.
const Instant start{763291800};

// The app name and the 30 idle minutes stay the same whatever bundle is passed, so tests tell apps
// apart by bundle identifier alone.
RizuLogEntry entry(unsigned n, std::string bundle = "app.example.Editor",
                   Action action = Action::quit, RizuOutcome outcome = RizuOutcome::pending(),
                   std::optional<std::uint64_t> memory = std::nullopt, Instant date = start) {
    return RizuLogEntry(uuidNumber(n), date, std::move(bundle), "Editor", action, 30, outcome,
                        memory);
}

// The id number equals the position in the list, which lets the limit tests read off from an id
// which entries survived. As a log holds its newest entry first, number 0 plays the newest.
std::vector<RizuLogEntry> numberedEntries(unsigned count) {
    std::vector<RizuLogEntry> entries;
    for (unsigned n = 0; n < count; ++n) {
        entries.push_back(entry(n));
    }
    return entries;
}

TEST(RizuLogEntry, StartsUncheckedAndFreesOnlyForQuits) {
    EXPECT_EQ(entry(1).checkedAt, std::nullopt);

    struct Case {
        RizuOutcome outcome;
        std::optional<std::uint64_t> memory;
        std::optional<std::uint64_t> freed;
    };
    // Memory counts as freed when the outcome is quit or quitAfterWaiting and a size was recorded.
    // A quit without a size gives nullopt and not zero, and the other outcomes listed give nullopt
    // despite their 500 bytes.
    const Case table[] = {
        {RizuOutcome::quit(), 500, 500},
        {RizuOutcome::quitAfterWaiting(), 500, 500},
        {RizuOutcome::quit(), std::nullopt, std::nullopt},
        {RizuOutcome::pending(), 500, std::nullopt},
        {RizuOutcome::failed(RizuFailure::stillRunning), 500, std::nullopt},
        {RizuOutcome::closedMeanwhile(), 500, std::nullopt},
        {RizuOutcome::unchecked(), 500, std::nullopt},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(std::string(RizuOutcome::caseName(c.outcome.outcomeCase())));
        EXPECT_EQ(entry(1, "a", Action::quit, c.outcome, c.memory).freedBytes(), c.freed);
    }
}

TEST(FreedMemory, AddQuitSumsCountsAndKeepsTheFirstInstant) {
    FreedMemory freed;
    freed.addQuit(500, start);
    freed.addQuit(250, start + 60);
    // The bytes add up to 750 over 2 apps, while the instant stays that of the first quit and
    // ignores the one at start + 60.
    EXPECT_EQ(freed, FreedMemory(750, 2, start));
}

TEST(FreedMemory, AddQuitStopsAtTheTopOfTheRangeInsteadOfWrapping) {
    constexpr auto maxBytes = std::numeric_limits<std::uint64_t>::max();
    constexpr auto maxApps = std::numeric_limits<std::int64_t>::max();
    // One below the top for bytes and at the top for apps, so both additions would overflow.
    // Adding 10 with wrapping would leave 8 bytes; the sum has to stop at the maximum instead, and
    // the app count has to stay where it is.
    FreedMemory freed(maxBytes - 1, maxApps, start);
    freed.addQuit(10, start + 1);
    EXPECT_EQ(freed, FreedMemory(maxBytes, maxApps, start));
}

TEST(RizuLog, ConstructionKeepsTheFirstTwoHundred) {
    RizuLog log(numberedEntries(250));
    // Stops here on a wrong size, before front and back are called on what might be an empty list.
    ASSERT_EQ(log.entries.size(), RizuLog::limit);
    EXPECT_EQ(log.entries.front().id, uuidNumber(0));
    EXPECT_EQ(log.entries.back().id, uuidNumber(199));
}

TEST(RizuLog, AddPutsTheNewestFirstAndDropsTheOldest) {
    RizuLog log(numberedEntries(200));
    log.add(entry(1000));
    ASSERT_EQ(log.entries.size(), RizuLog::limit);
    EXPECT_EQ(log.entries.front().id, uuidNumber(1000));
    // The new entry takes the first place and pushes number 199 out, so 198 is now the last.
    EXPECT_EQ(log.entries.back().id, uuidNumber(198));
}

TEST(RizuLog, AddShrinksAnOverlongLogToTheLimit) {
    RizuLog log;
    // Assigning the member directly bypasses the trimming done by the constructor. With 251
    // entries after the insertion, add must cut down to the limit; dropping a single entry would
    // leave 250.
    log.entries = numberedEntries(250);
    log.add(entry(1000));
    ASSERT_EQ(log.entries.size(), RizuLog::limit);
    EXPECT_EQ(log.entries.front().id, uuidNumber(1000));
    EXPECT_EQ(log.entries.back().id, uuidNumber(198));
}

// Gives each test a fresh log of three pending entries: a quit with 500 bytes recorded, a quit of
// the same app without a size, and a hide of another app. Tests address them by index 0 to 2 or by
// id 1 to 3.
class RizuLogResolve : public testing::Test {
protected:
    RizuLog log{{entry(1, "app.example.Editor", Action::quit, RizuOutcome::pending(), 500),
                 entry(2, "app.example.Editor", Action::quit),
                 entry(3, "app.example.Viewer", Action::hide)}};
};

TEST_F(RizuLogResolve, UnknownIdChangesNothing) {
    // The copy lets the test compare entries and total in one step.
    RizuLog before = log;
    log.resolve(uuidNumber(99), RizuOutcome::quit(), start + 20);
    EXPECT_EQ(log, before);
}

TEST_F(RizuLogResolve, AQuitWithMemoryCountsOnceHoweverOftenSettled) {
    log.resolve(uuidNumber(1), RizuOutcome::quit(), start + 20);
    EXPECT_EQ(log.entries[0].outcome, RizuOutcome::quit());
    EXPECT_EQ(log.entries[0].checkedAt, start + 20);
    EXPECT_EQ(log.freed, FreedMemory(500, 1, start + 20));

    // Settling the entry again updates its outcome and checkedAt, but its 500 bytes are already in
    // the total. Adding them on each call would give 1500 bytes and 3 apps.
    log.resolve(uuidNumber(1), RizuOutcome::quitAfterWaiting(), start + 40);
    log.resolve(uuidNumber(1), RizuOutcome::quit(), start + 60);
    EXPECT_EQ(log.entries[0].checkedAt, start + 60);
    EXPECT_EQ(log.freed, FreedMemory(500, 1, start + 20));
}

TEST_F(RizuLogResolve, SinceStaysAtTheFirstCountedQuit) {
    // Starts from a total that already has a date, so the new quit raises it to 600 bytes and 2
    // apps and must leave the earlier date alone.
    log.freed = FreedMemory(100, 1, start - 1000);
    log.resolve(uuidNumber(1), RizuOutcome::quit(), start + 20);
    EXPECT_EQ(log.freed, FreedMemory(600, 2, start - 1000));
}

TEST_F(RizuLogResolve, QuitsWithoutMemoryAndHidesLeaveTheTotal) {
    log.resolve(uuidNumber(2), RizuOutcome::quit(), start + 20);
    log.resolve(uuidNumber(3), RizuOutcome::hidden(), start + 3);
    EXPECT_EQ(log.entries[1].outcome, RizuOutcome::quit());
    EXPECT_EQ(log.entries[2].outcome, RizuOutcome::hidden());
    // A quit without a recorded size does not raise the app count either, so the total still
    // equals an empty one, with no date set.
    EXPECT_EQ(log.freed, FreedMemory());
}

TEST_F(RizuLogResolve, AFailureFirstCountsWhenItBecomesAQuit) {
    // A failure sets the outcome without counting. The later change to a quit is what counts, so
    // the total is dated start + 300 and not start + 20.
    log.resolve(uuidNumber(1), RizuOutcome::failed(RizuFailure::stillRunning), start + 20);
    EXPECT_EQ(log.freed, FreedMemory());
    log.resolve(uuidNumber(1), RizuOutcome::quitAfterWaiting(), start + 300);
    EXPECT_EQ(log.freed, FreedMemory(500, 1, start + 300));
}

// One row for appTerminated: the log beforehand, the time of the termination and what should come
// of it.
struct TerminationCase {
    // Becomes part of the test's name through the generator at the end of the table, so it must be
    // unique there and consist of letters, digits or underscores.
    const char* name;
    // Newest first, the order in which the log searches them.
    std::vector<RizuLogEntry> entries;
    // Counted from start, which is also the date of the entries, so this is the age of the entry
    // when the app terminates.
    double secondsLater;
    bool changed;
    // The outcome of entries[settledIndex] afterwards.
    std::size_t settledIndex;
    // For a row with changed set to false this is the outcome the entry started with.
    RizuOutcome expected;
};

class RizuLogAppTerminated : public testing::TestWithParam<TerminationCase> {};

TEST_P(RizuLogAppTerminated, SettlesOnlyTheNewestQuitOfTheApp) {
    const TerminationCase& c = GetParam();
    RizuLog log(c.entries);
    RizuLog before = log;
    Instant at = start + c.secondsLater;

    EXPECT_EQ(log.appTerminated("app.example.Editor", at), c.changed);
    EXPECT_EQ(log.entries[c.settledIndex].outcome, c.expected);
    if (c.changed) {
        EXPECT_EQ(log.entries[c.settledIndex].checkedAt, at);
        // Carries the expected changes over into the earlier copy, so the comparison below covers
        // the rest of the log. Without this step a correct change would count as a difference.
        before.entries[c.settledIndex] = log.entries[c.settledIndex];
        before.freed = log.freed;
    }
    EXPECT_EQ(log, before) << "nothing else may change";
}

const RizuOutcome pending = RizuOutcome::pending();
const RizuOutcome stillRunning = RizuOutcome::failed(RizuFailure::stillRunning);
const RizuOutcome refused = RizuOutcome::failed(RizuFailure::refused);

// The window is inclusive: a pending quit is settled at 3600 seconds and left alone at 3601. A
// pending entry becomes quit, one that was still running becomes quitAfterWaiting. The search
// stops at the newest quit of the app, so a refused one at index 0 keeps the pending one at index
// 1 from being settled. Hides and other bundles are skipped, and identifiers compare by letter
// case: app.example.editor does not match, which leaves index 3 to be settled.
INSTANTIATE_TEST_SUITE_P(
    Cases, RizuLogAppTerminated,
    testing::Values(
        TerminationCase{"PendingTenMinutesOld", {entry(1)}, 600, true, 0, RizuOutcome::quit()},
        TerminationCase{
            "PendingExactlyAtTheWindow", {entry(1)}, 3600, true, 0, RizuOutcome::quit()},
        TerminationCase{"PendingPastTheWindow", {entry(1)}, 3601, false, 0, pending},
        TerminationCase{"StillRunningQuitLater",
                        {entry(1, "app.example.Editor", Action::quit, stillRunning)},
                        60,
                        true,
                        0,
                        RizuOutcome::quitAfterWaiting()},
        TerminationCase{"NewestQuitRefusedHidesAnOlderPendingOne",
                        {entry(1, "app.example.Editor", Action::quit, refused), entry(2)},
                        60,
                        false,
                        1,
                        pending},
        TerminationCase{"AlreadySettledAsQuit",
                        {entry(1, "app.example.Editor", Action::quit, RizuOutcome::quit())},
                        60,
                        false,
                        0,
                        RizuOutcome::quit()},
        TerminationCase{"OnlyHidesOfTheApp",
                        {entry(1, "app.example.Editor", Action::hide)},
                        60,
                        false,
                        0,
                        pending},
        TerminationCase{"HidesAndOtherAppsArePassedOver",
                        {entry(1, "app.example.Editor", Action::hide),
                         entry(2, "app.example.Viewer", Action::quit),
                         entry(3, "app.example.editor", Action::quit), entry(4)},
                        60,
                        true,
                        3,
                        RizuOutcome::quit()},
        TerminationCase{"OnlyAnotherApp", {entry(1, "app.example.Viewer")}, 60, false, 0, pending}),
    [](const testing::TestParamInfo<TerminationCase>& info) { return info.param.name; });

TEST(RizuLog, AppTerminatedCountsTheMemoryOfTheQuit) {
    RizuLog log({entry(1, "app.example.Editor", Action::quit, RizuOutcome::pending(), 500)});
    EXPECT_TRUE(log.appTerminated("app.example.Editor", start + 12));
    // Settling through a termination counts memory just as resolve does, with the termination time
    // as the date of the first quit.
    EXPECT_EQ(log.freed, FreedMemory(500, 1, start + 12));
}

TEST(RizuLog, AppTerminatedSettlesTheEntryItFoundWhenIdsRepeat) {
    // A stored log can hold the same id twice; the other app's entry must stay as it is.
    RizuLogEntry other = entry(1, "app.example.Viewer", Action::hide);
    RizuLogEntry quit = entry(1, "app.example.Editor", Action::quit, pending, 500);
    // The hide comes first and shares the id, so finding the quit and then settling by id would
    // change the wrong entry.
    RizuLog log({other, quit});
    EXPECT_TRUE(log.appTerminated("app.example.Editor", start + 12));
    EXPECT_EQ(log.entries[0], other);
    EXPECT_EQ(log.entries[1].outcome, RizuOutcome::quit());
    EXPECT_EQ(log.freed, FreedMemory(500, 1, start + 12));
}

TEST(RizuLog, MarkPendingUncheckedTouchesOnlyPendingOutcomes) {
    RizuLog log({entry(1), entry(2, "a", Action::quit, stillRunning), entry(3)});
    // Sets a check time on the failed entry, so the test can see that it is kept along with the
    // outcome.
    log.entries[1].checkedAt = start + 20;
    log.markPendingUnchecked();
    EXPECT_EQ(log.entries[0].outcome, RizuOutcome::unchecked());
    // No check took place, so checkedAt stays empty even though the outcome has changed.
    EXPECT_EQ(log.entries[0].checkedAt, std::nullopt);
    EXPECT_EQ(log.entries[1].outcome, stillRunning);
    EXPECT_EQ(log.entries[1].checkedAt, start + 20);
    EXPECT_EQ(log.entries[2].outcome, RizuOutcome::unchecked());
}

TEST(RizuLog, ClearKeepsTheTotalAndResetKeepsTheEntries) {
    const FreedMemory total(500, 1, start);
    RizuLog log(numberedEntries(3), total);

    // Clearing and resetting each work on their own copy, so neither result depends on the other.
    RizuLog cleared = log;
    cleared.clear();
    EXPECT_TRUE(cleared.entries.empty());
    EXPECT_EQ(cleared.freed, total);

    RizuLog reset = log;
    reset.resetFreed();
    EXPECT_EQ(reset.entries, log.entries);
    EXPECT_EQ(reset.freed, FreedMemory());
}

} // namespace
