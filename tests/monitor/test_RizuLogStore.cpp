// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/RizuLogStoredForm.h"
#include "monitor/engine/RizuLogStore.h"
#include "monitor/testing/InMemoryDefaultsStore.h"
#include "monitor/testing/VirtualClock.h"

#include <QByteArray>
#include <QDateTime>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace lullwick {
namespace {

// Makes ids that differ in their last byte alone. With the first byte at 0x40, idNumber(1) is
// 40000000-0000-0000-0000-000000000001, the id written out in the twoOutcomeCases text below.
Uuid idNumber(std::uint8_t n) {
    Uuid::Bytes bytes{};
    bytes[15] = n;
    bytes[0] = 0x40;
    return Uuid(bytes);
}

// The date grows with n, so entry(2), at 1002, is newer than entry(1), at 1001. The default memory
// of 1000 is what a confirmed quit of the entry adds to the freed total, which keeps the expected
// sums easy to follow.
RizuLogEntry entry(std::uint8_t n, RizuOutcome outcome = RizuOutcome::pending(),
                   AppRule::Action action = AppRule::Action::quit,
                   std::optional<std::uint64_t> memory = 1000, std::string app = "org.x.App") {
    return RizuLogEntry(idNumber(n), Instant{1000.0 + n}, app, "App", action, 5, outcome, memory);
}

// The log is stored as a QByteArray. JSON held in a QString counts as unreadable, as the "string"
// case below shows.
QByteArray logData(const RizuLog& log) {
    return QByteArray::fromStdString(StoredForm<RizuLog>::encode(log));
}

// Each test puts a value under "rizuLog" or leaves it absent, builds a RizuLogStore on the
// fixture's store and clock, changes the log and compares what is held in memory with what was
// written. The clock starts at 2000 and moves only when a test advances it, so check times and
// freed totals can be compared exactly.
class RizuLogStoreTest : public ::testing::Test {
protected:
    InMemoryDefaultsStore store;
    VirtualClock clock{Instant{2000.0}};

    // Decodes the bytes in the defaults store, not the log held in memory, so it shows what was
    // really written. If decoding fails, the failure is reported and an empty log is returned,
    // because there is no decoded value to read.
    RizuLog storedLog() {
        const QVariant value = store.object("rizuLog");
        EXPECT_EQ(value.typeId(), QMetaType::QByteArray) << "\"rizuLog\" is not data";
        auto decoded = StoredForm<RizuLog>::decode(value.toByteArray().toStdString());
        EXPECT_TRUE(decoded.ok());
        return decoded.ok() ? decoded.value() : RizuLog{};
    }
};

TEST_F(RizuLogStoreTest, AnAbsentLogStartsEmptyAndIsWrittenAtOnce) {
    RizuLogStore logStore(store, clock);
    EXPECT_FALSE(logStore.hasUnreadableLog());
    EXPECT_EQ(logStore.log(), RizuLog{});
    // No change has been made yet, so the value read here was written by the constructor.
    EXPECT_EQ(storedLog(), RizuLog{});
}

TEST_F(RizuLogStoreTest, EntriesLeftPendingAreStoredUncheckedBeforeAnythingElseRuns) {
    // Entries stand newest first. The first and the last are pending; the middle one is already
    // settled and must come through with its failure intact.
    RizuLog before({entry(3), entry(2, RizuOutcome::failed(RizuFailure::stillRunning)), entry(1)},
                   FreedMemory(500, 1, Instant{10}));
    store.setObject("rizuLog", logData(before));

    RizuLogStore logStore(store, clock);
    // The expected log comes from the same marking step on a copy, so the outcomes are also
    // checked one by one below, without relying on that step.
    RizuLog expected = before;
    expected.markPendingUnchecked();
    EXPECT_EQ(logStore.log(), expected);
    EXPECT_EQ(storedLog(), expected);
    EXPECT_EQ(storedLog().entries[0].outcome, RizuOutcome::unchecked());
    EXPECT_EQ(storedLog().entries[1].outcome, RizuOutcome::failed(RizuFailure::stillRunning));
    EXPECT_EQ(storedLog().entries[2].outcome, RizuOutcome::unchecked());
    // Becoming unchecked is not a check, so no instant is recorded although the clock stands at
    // 2000.
    EXPECT_FALSE(storedLog().entries[0].checkedAt);
}

// The text in `what` becomes part of the test's name, so it has to be unique and made of letters,
// digits and underscores, which is all gtest takes there.
struct UnreadableLog {
    const char* what;
    QVariant stored;
};

class UnreadableLogs : public RizuLogStoreTest,
                       public ::testing::WithParamInterface<UnreadableLog> {};

TEST_P(UnreadableLogs, AreNeverOverwrittenWhileTheLogWorksInMemory) {
    // The value is seeded and not set with setObject, and the count of writes must still be 0 at
    // the end.
    store.seed("rizuLog", GetParam().stored);
    RizuLogStore logStore(store, clock);
    EXPECT_TRUE(logStore.hasUnreadableLog());
    EXPECT_TRUE(logStore.log().entries.empty());

    QSignalSpy changed(&logStore, &RizuLogStore::logChanged);
    logStore.add(entry(1));
    logStore.add(entry(2, RizuOutcome::pending(), AppRule::Action::quit, 700, "org.y.Other"));
    logStore.resolve(idNumber(1), RizuOutcome::quit());
    logStore.appTerminated("org.y.Other");
    // Entry 1 brings 1000 through resolve() and entry 2 brings 700 through the end of its app:
    // 1700 from two quits, the last at 2000, where the clock still stands.
    EXPECT_EQ(logStore.log().freed, FreedMemory(1700, 2, Instant{2000}));
    logStore.resetFreed();
    logStore.clear();
    logStore.save();
    // Two adds, resolve, appTerminated, resetFreed and clear report one change each. save()
    // changes nothing in the log and so reports none.
    EXPECT_EQ(changed.count(), 6);

    EXPECT_EQ(store.object("rizuLog"), GetParam().stored);
    EXPECT_EQ(store.writeCount("rizuLog"), 0);
}

// Each value is unreadable in its own way: text where data belongs, JSON cut short, no entries
// key, an outcome with two cases at once, and a date in place of data.
INSTANTIATE_TEST_SUITE_P(
    Kinds, UnreadableLogs,
    ::testing::Values(UnreadableLog{"string", QStringLiteral("{\"entries\":[]}")},
                      UnreadableLog{"notJson", QByteArray("{\"entries\":")},
                      UnreadableLog{"noEntries", QByteArray("{\"freed\":{}}")},
                      UnreadableLog{"twoOutcomeCases",
                                    QByteArray(R"({"entries":[{"id":"40000000-0000-0000-0000-)"
                                               R"(000000000001","date":1,"bundleIdentifier":"a",)"
                                               R"("appName":"A","action":"quit","idleMinutes":5,)"
                                               R"("outcome":{"quit":{},"hidden":{}}}]})")},
                      UnreadableLog{"date", QDateTime::fromMSecsSinceEpoch(0)}),
    [](const ::testing::TestParamInfo<UnreadableLog>& info) { return info.param.what; });

TEST_F(RizuLogStoreTest, AddingAtTheLimitDropsTheOldest) {
    RizuLogStore logStore(store, clock);
    for (int n = 0; n < static_cast<int>(RizuLog::limit); ++n) {
        // Taking n modulo 250 fits the number into one byte and never gives 251, so the entry
        // added after the loop can be told from all of these.
        logStore.add(entry(static_cast<std::uint8_t>(n % 250), RizuOutcome::hidden()));
    }
    const Uuid oldest = logStore.log().entries.back().id;
    logStore.add(entry(251, RizuOutcome::hidden()));
    EXPECT_EQ(logStore.log().entries.size(), RizuLog::limit);
    EXPECT_EQ(logStore.log().entries.front().id, idNumber(251));
    EXPECT_EQ(storedLog().entries.size(), RizuLog::limit);
    EXPECT_EQ(storedLog().entries.front().id, idNumber(251));
    // The entry that was last is gone, so the drop happened at the old end and not at the front.
    EXPECT_NE(storedLog().entries.back().id, oldest);
}

TEST_F(RizuLogStoreTest, ResolveSettlesAtTheCurrentInstantAndCreditsAQuit) {
    RizuLogStore logStore(store, clock);
    logStore.add(entry(1));
    clock.advance(20);
    // The clock now reads 2020. That instant, not the entry's own date of 1001, becomes both the
    // check time and the time of the freed total.
    logStore.resolve(idNumber(1), RizuOutcome::quit());
    EXPECT_EQ(storedLog().entries[0].outcome, RizuOutcome::quit());
    EXPECT_EQ(storedLog().entries[0].checkedAt, Instant{2020});
    EXPECT_EQ(storedLog().freed, FreedMemory(1000, 1, Instant{2020}));
}

TEST_F(RizuLogStoreTest, ResolvingAnIdNoLongerInTheLogChangesNothingButStillWrites) {
    RizuLogStore logStore(store, clock);
    logStore.add(entry(1));
    logStore.clear();
    QSignalSpy changed(&logStore, &RizuLogStore::logChanged);
    // Puts bytes that do not decode behind the log store's back. storedLog() can succeed below
    // only if resolve() wrote the log again, although it found no entry and reported no change.
    store.setObject("rizuLog", QByteArray("tampered"));
    logStore.resolve(idNumber(1), RizuOutcome::quit());
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(storedLog(), logStore.log());
    EXPECT_TRUE(logStore.log().entries.empty());
}

TEST_F(RizuLogStoreTest, AppTerminatedWritesOnlyWhenItCreditedAQuit) {
    RizuLogStore logStore(store, clock);
    // A pending hide is no quit, so the end of the app credits nothing, and the bytes planted
    // below must stay as they are.
    logStore.add(entry(1, RizuOutcome::pending(), AppRule::Action::hide, std::nullopt));
    QSignalSpy changed(&logStore, &RizuLogStore::logChanged);
    store.setObject("rizuLog", QByteArray("tampered"));
    logStore.appTerminated("org.x.App");
    EXPECT_EQ(store.object("rizuLog"), QVariant(QByteArray("tampered")));
    EXPECT_EQ(changed.count(), 0);

    logStore.add(entry(2));
    clock.advance(5);
    logStore.appTerminated("org.x.App");
    // One report for the add and one for the credited quit. The earlier appTerminated() gave none.
    EXPECT_EQ(changed.count(), 2);
    // Entry 2 was added last and so stands first; the older hide entry is behind it.
    EXPECT_EQ(storedLog().entries[0].outcome, RizuOutcome::quit());
    EXPECT_EQ(storedLog().freed.bytes, 1000U);
}

TEST_F(RizuLogStoreTest, ClearKeepsTheTotalAndResetFreedKeepsTheEntries) {
    // The stored quit is already settled, so loading the log has nothing to mark and leaves the
    // total of 1000 as it is.
    store.setObject("rizuLog", logData(RizuLog({entry(1, RizuOutcome::quit())},
                                               FreedMemory(1000, 1, Instant{5}))));
    RizuLogStore logStore(store, clock);
    logStore.resetFreed();
    EXPECT_EQ(storedLog().freed, FreedMemory());
    EXPECT_EQ(storedLog().entries.size(), 1U);

    logStore.add(entry(2));
    logStore.resolve(idNumber(2), RizuOutcome::quit());
    logStore.clear();
    EXPECT_TRUE(storedLog().entries.empty());
    // The total started again from zero after resetFreed(), so only entry 2 counts: 1000 from one
    // quit at 2000. Without the reset it would be 2000 from two, and clear() must not take it
    // away.
    EXPECT_EQ(storedLog().freed, FreedMemory(1000, 1, Instant{2000}));
}

} // namespace
} // namespace lullwick
