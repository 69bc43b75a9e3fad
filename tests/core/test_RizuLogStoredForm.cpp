// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/RizuLogStoredForm.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using lullwick::FreedMemory;
using lullwick::Instant;
using lullwick::RizuFailure;
using lullwick::RizuLog;
using lullwick::RizuLogEntry;
using lullwick::RizuOutcome;
using lullwick::StoredForm;
using lullwick::Uuid;
using Action = lullwick::AppRule::Action;

namespace {

// Written in upper case because the encoder's output is compared with it character by character; a
// lower-case form of the same id is read in a later test.
const char* const exampleId = "3F2504E0-4F89-11D3-9A0C-0305E82C3301";

// Gives an equal entry on each call, so tests can add one copy and later compare with another or
// borrow its id. It starts as a pending quit with 734003200 bytes (700 MiB) noted, which is the
// amount the log counts as freed once the quit succeeds.
RizuLogEntry exampleEntry() {
    return RizuLogEntry(*Uuid::fromString(exampleId), Instant{763291800}, "B", "N", Action::quit,
                        30, RizuOutcome::pending(), 734003200);
}

// Wraps one entry object in a log document.
std::string logWith(const std::string& entry, const std::string& rest = "") {
    // rest is pasted in straight after the array, so it has to bring its own leading comma. entry
    // may also be empty, or several objects already joined by commas.
    return R"({"entries":[)" + entry + "]" + rest + "}";
}

// Supplies the first five members, so members has to add at least idleMinutes and outcome to make
// a readable entry. The order matches the encoder's, which lets a test compare text built here
// with encoded output.
std::string entryWith(const std::string& members) {
    return std::string(R"({"id":")") + exampleId +
           R"(","date":763291800,"bundleIdentifier":"B","appName":"N","action":"quit",)" + members +
           "}";
}

TEST(RizuLogStoredForm, TheWorkedExampleOfAQuitSettledByTermination) {
    RizuLog log;
    log.add(exampleEntry());
    // The bundle identifier finds the pending quit. Settling it 12 seconds after the request turns
    // the outcome into quit, sets checkedAt to 763291812 and adds the entry's 734003200 bytes and
    // one app to the total, whose since becomes that same instant.
    ASSERT_TRUE(log.appTerminated("B", Instant{763291812}));

    const std::string expected =
        R"({"entries":[{"id":"3F2504E0-4F89-11D3-9A0C-0305E82C3301","date":763291800,)"
        R"("bundleIdentifier":"B","appName":"N","action":"quit","idleMinutes":30,)"
        R"("outcome":{"quit":{}},"checkedAt":763291812,"memoryBytes":734003200}],)"
        R"("freed":{"bytes":734003200,"apps":1,"since":763291812}})";
    EXPECT_EQ(StoredForm<RizuLog>::encode(log), expected);

    auto decoded = StoredForm<RizuLog>::decode(expected);
    // The assertion stops the test before the result is dereferenced, and the error is read just
    // when decoding has failed.
    ASSERT_TRUE(decoded.ok()) << decoded.error().message;
    EXPECT_EQ(*decoded, log);
}

TEST(RizuLogStoredForm, TheWorkedExampleWhenTheAppWasStillRunning) {
    RizuLog log;
    log.add(exampleEntry());
    // A failed quit frees nothing: checkedAt is set to 763291820, but the total stays at zero
    // bytes and zero apps, and since is left out because nothing has been counted yet.
    log.resolve(exampleEntry().id, RizuOutcome::failed(RizuFailure::stillRunning),
                Instant{763291820});

    const std::string expected =
        R"({"entries":[{"id":"3F2504E0-4F89-11D3-9A0C-0305E82C3301","date":763291800,)"
        R"("bundleIdentifier":"B","appName":"N","action":"quit","idleMinutes":30,)"
        R"("outcome":{"failed":{"_0":"stillRunning"}},"checkedAt":763291820,)"
        R"("memoryBytes":734003200}],"freed":{"bytes":0,"apps":0}})";
    EXPECT_EQ(StoredForm<RizuLog>::encode(log), expected);
    auto decoded = StoredForm<RizuLog>::decode(expected);
    ASSERT_TRUE(decoded.ok()) << decoded.error().message;
    EXPECT_EQ(*decoded, log);
}

// checkedAt, memoryBytes and since have no value here, so they must be absent and not written as
// null, which the decoder refuses for checkedAt. The quarter second in the date also has to appear
// exactly.
TEST(RizuLogStoredForm, OptionalMembersAreLeftOut) {
    RizuLogEntry hide(*Uuid::fromString(exampleId), Instant{763291800.25}, "B", "N", Action::hide,
                      5, RizuOutcome::pending(), std::nullopt);
    EXPECT_EQ(StoredForm<RizuLogEntry>::encode(hide),
              R"({"id":"3F2504E0-4F89-11D3-9A0C-0305E82C3301","date":763291800.25,)"
              R"("bundleIdentifier":"B","appName":"N","action":"hide","idleMinutes":5,)"
              R"("outcome":{"pending":{}}})");

    // The total starts with 10 bytes, 1 app and a since. After the reset, since disappears, while
    // bytes and apps are still written as zeros because the decoder requires both.
    RizuLog log({}, FreedMemory(10, 1, Instant{763291812}));
    log.resetFreed();
    EXPECT_EQ(StoredForm<RizuLog>::encode(log), R"({"entries":[],"freed":{"bytes":0,"apps":0}})");
}

struct OutcomeCase {
    RizuOutcome outcome;
    const char* json;
};

class RizuOutcomeStoredForm : public testing::TestWithParam<OutcomeCase> {};

// Checks both directions against the same text, so a change to a case name that encoder and
// decoder share still fails, which a round trip alone would miss.
TEST_P(RizuOutcomeStoredForm, IsAnObjectWithOneMemberNamedAfterTheCase) {
    EXPECT_EQ(StoredForm<RizuOutcome>::encode(GetParam().outcome), GetParam().json);
    auto decoded = StoredForm<RizuOutcome>::decode(GetParam().json);
    ASSERT_TRUE(decoded.ok()) << decoded.error().message;
    EXPECT_EQ(*decoded, GetParam().outcome);
}

// Outcomes without a reason carry an empty object; a failure holds its reason as a string under
// "_0". These names are the stored format, so renaming one would make logs already saved
// unreadable.
INSTANTIATE_TEST_SUITE_P(
    EveryOutcome, RizuOutcomeStoredForm,
    testing::Values(OutcomeCase{RizuOutcome::pending(), R"({"pending":{}})"},
                    OutcomeCase{RizuOutcome::hidden(), R"({"hidden":{}})"},
                    OutcomeCase{RizuOutcome::quit(), R"({"quit":{}})"},
                    OutcomeCase{RizuOutcome::quitAfterWaiting(), R"({"quitAfterWaiting":{}})"},
                    OutcomeCase{RizuOutcome::closedMeanwhile(), R"({"closedMeanwhile":{}})"},
                    OutcomeCase{RizuOutcome::unchecked(), R"({"unchecked":{}})"},
                    OutcomeCase{RizuOutcome::previewed(), R"({"previewed":{}})"},
                    OutcomeCase{RizuOutcome::failed(RizuFailure::cameToFront),
                                R"({"failed":{"_0":"cameToFront"}})"},
                    OutcomeCase{RizuOutcome::failed(RizuFailure::didNotHide),
                                R"({"failed":{"_0":"didNotHide"}})"},
                    OutcomeCase{RizuOutcome::failed(RizuFailure::refused),
                                R"({"failed":{"_0":"refused"}})"},
                    OutcomeCase{RizuOutcome::failed(RizuFailure::stillRunning),
                                R"({"failed":{"_0":"stillRunning"}})"}));

// Unknown members are skipped next to the case and inside its object, whatever their type, so
// "note":1 and "_1":2 do no harm.
TEST(RizuOutcomeStoredForm, ReadsPastMembersThatAreNotCases) {
    const OutcomeCase table[] = {
        {RizuOutcome::quit(), R"({"quit":{},"note":1})"},
        {RizuOutcome::quit(), R"({"extra":[],"quit":{"ignored":true}})"},
        {RizuOutcome::failed(RizuFailure::refused), R"({"failed":{"_0":"refused","_1":2}})"},
    };
    for (const OutcomeCase& c : table) {
        SCOPED_TRACE(c.json);
        auto decoded = StoredForm<RizuOutcome>::decode(c.json);
        ASSERT_TRUE(decoded.ok()) << decoded.error().message;
        EXPECT_EQ(*decoded, c.outcome);
    }
}

// The count covers known cases alone: {"note":{}} has none and fails like {}, while quit beside
// hidden makes two. Each of these gives the same message.
TEST(RizuOutcomeStoredForm, AnythingButOneCaseMemberIsAMismatch) {
    for (const char* json : {R"({})", R"({"note":{}})", R"({"quit":{},"hidden":{}})",
                             R"({"failed":{"_0":"refused"},"pending":{}})"}) {
        SCOPED_TRACE(json);
        auto decoded = StoredForm<RizuOutcome>::decode(json);
        ASSERT_FALSE(decoded.ok());
        EXPECT_THAT(decoded.error().message,
                    testing::HasSubstr("Invalid number of keys found, expected one."));
    }
}

// name becomes the last part of the generated test name, so it must be unique and made of letters
// and digits. json is a std::string because many documents are put together at run time.
struct BadDocument {
    const char* name;
    std::string json;
};

class RizuLogStoredFormRejects : public testing::TestWithParam<BadDocument> {};

// One bad part rejects the whole document: an unreadable entry among good ones is not skipped and
// no partial log comes back.
TEST_P(RizuLogStoredFormRejects, TheWholeDocument) {
    auto decoded = StoredForm<RizuLog>::decode(GetParam().json);
    EXPECT_FALSE(decoded.ok());
}

// The smallest tail that makes entryWith's result readable, so a case that adds one more member to
// it has that member as its single fault.
const std::string goodRest = R"("idleMinutes":30,"outcome":{"quit":{}})";

// The numbers sit one step outside the ranges: 9223372036854775808 is 2^63, one above the largest
// signed 64-bit value, and 18446744073709551616 is 2^64. Fractions are refused, not rounded, and
// "Hide" fails because actions are case-sensitive. freed may be missing, but if present it needs
// both bytes and apps.
INSTANTIATE_TEST_SUITE_P(
    Cases, RizuLogStoredFormRejects,
    testing::Values(
        BadDocument{"NotJson", "{"}, BadDocument{"NotAnObject", "[]"},
        BadDocument{"NoEntries", R"({"freed":{"bytes":0,"apps":0}})"},
        BadDocument{"EntriesNotAnArray", R"({"entries":{}})"},
        BadDocument{"EntryNotAnObject", R"({"entries":[1]})"},
        BadDocument{"OneBadEntryAmongGoodOnes",
                    logWith(entryWith(goodRest) + "," + entryWith(R"("idleMinutes":30)"))},
        BadDocument{"MissingId", logWith(R"({"date":1,"bundleIdentifier":"B","appName":"N",)"
                                         R"("action":"hide","idleMinutes":1,)"
                                         R"("outcome":{"hidden":{}}})")},
        BadDocument{"IdNotAUuid",
                    logWith(R"({"id":"nope","date":1,"bundleIdentifier":"B","appName":"N",)"
                            R"("action":"hide","idleMinutes":1,"outcome":{"hidden":{}}})")},
        BadDocument{"DateAsString",
                    logWith(R"({"id":"3F2504E0-4F89-11D3-9A0C-0305E82C3301","date":"1",)"
                            R"("bundleIdentifier":"B","appName":"N","action":"hide",)"
                            R"("idleMinutes":1,"outcome":{"hidden":{}}})")},
        BadDocument{"AppNameAsNumber",
                    logWith(R"({"id":"3F2504E0-4F89-11D3-9A0C-0305E82C3301","date":1,)"
                            R"("bundleIdentifier":"B","appName":7,"action":"hide",)"
                            R"("idleMinutes":1,"outcome":{"hidden":{}}})")},
        BadDocument{"UnknownAction",
                    logWith(R"({"id":"3F2504E0-4F89-11D3-9A0C-0305E82C3301","date":1,)"
                            R"("bundleIdentifier":"B","appName":"N","action":"Hide",)"
                            R"("idleMinutes":1,"outcome":{"hidden":{}}})")},
        BadDocument{"MissingIdleMinutes", logWith(entryWith(R"("outcome":{"quit":{}})"))},
        BadDocument{"IdleMinutesWithAFraction",
                    logWith(entryWith(R"("idleMinutes":1.5,"outcome":{"quit":{}})"))},
        BadDocument{
            "IdleMinutesAboveSignedRange",
            logWith(entryWith(R"("idleMinutes":9223372036854775808,"outcome":{"quit":{}})"))},
        BadDocument{
            "IdleMinutesBelowSignedRange",
            logWith(entryWith(R"("idleMinutes":-9223372036854775809,"outcome":{"quit":{}})"))},
        BadDocument{"MissingOutcome", logWith(entryWith(R"("idleMinutes":30)"))},
        BadDocument{"OutcomeAsString", logWith(entryWith(R"("idleMinutes":30,"outcome":"quit")"))},
        BadDocument{"EmptyOutcome", logWith(entryWith(R"("idleMinutes":30,"outcome":{})"))},
        BadDocument{"TwoCases",
                    logWith(entryWith(R"("idleMinutes":30,"outcome":{"quit":{},"hidden":{}})"))},
        BadDocument{"CaseWithoutAnObject",
                    logWith(entryWith(R"("idleMinutes":30,"outcome":{"quit":true})"))},
        BadDocument{"FailedWithoutReason",
                    logWith(entryWith(R"("idleMinutes":30,"outcome":{"failed":{}})"))},
        BadDocument{"UnknownReason",
                    logWith(entryWith(R"("idleMinutes":30,"outcome":{"failed":{"_0":"gone"}})"))},
        BadDocument{"CheckedAtAsString", logWith(entryWith(goodRest + R"(,"checkedAt":"x")"))},
        BadDocument{"CheckedAtNull", logWith(entryWith(goodRest + R"(,"checkedAt":null)"))},
        BadDocument{"MemoryNegative", logWith(entryWith(goodRest + R"(,"memoryBytes":-1)"))},
        BadDocument{"MemoryWithAFraction", logWith(entryWith(goodRest + R"(,"memoryBytes":0.5)"))},
        BadDocument{"MemoryAboveUnsignedRange",
                    logWith(entryWith(goodRest + R"(,"memoryBytes":18446744073709551616)"))},
        BadDocument{"MemoryWasShortAsString",
                    logWith(entryWith(goodRest + R"(,"memoryWasShort":"yes")"))},
        BadDocument{"FreedNotAnObject", logWith(entryWith(goodRest), R"(,"freed":0)")},
        BadDocument{"FreedWithoutBytes", logWith(entryWith(goodRest), R"(,"freed":{"apps":0})")},
        BadDocument{"FreedWithoutApps", logWith(entryWith(goodRest), R"(,"freed":{"bytes":0})")},
        BadDocument{"FreedAppsAboveSignedRange",
                    logWith("", R"(,"freed":{"bytes":0,"apps":9223372036854775808})")},
        BadDocument{"FreedBytesNegative", logWith("", R"(,"freed":{"bytes":-5,"apps":0})")},
        BadDocument{"FreedSinceAsString",
                    logWith("", R"(,"freed":{"bytes":0,"apps":0,"since":"then"})")}),
    [](const testing::TestParamInfo<BadDocument>& info) { return info.param.name; });

// The message is built as a path from the outside in, with entries counted from 0, so the second
// entry, whose outcome is empty, is entries[1].
TEST(RizuLogStoredForm, ErrorsNameTheMemberAtFault) {
    auto decoded = StoredForm<RizuLog>::decode(
        logWith(entryWith(goodRest) + "," + entryWith(R"("idleMinutes":30,"outcome":{})")));
    ASSERT_FALSE(decoded.ok());
    EXPECT_EQ(decoded.error().message,
              "entries[1]: outcome: Invalid number of keys found, expected one.");
}

// Members are looked up by name, so freed may come before entries and since before bytes. Unknown
// ones are passed over at the top level, in freed and in an entry. A lower-case id equals the
// upper-case one, and a negative idleMinutes is kept as it is.
TEST(RizuLogStoredForm, ReadsAnyMemberOrderAndIgnoresUnknownMembers) {
    const std::string json =
        R"({"version":3,"freed":{"since":763291812.5,"apps":2,"bytes":1000,"x":null},)"
        R"("entries":[{"outcome":{"failed":{"_0":"didNotHide"}},"memoryBytes":7,)"
        R"("appName":"N","note":"hi","action":"never","checkedAt":763291803,)"
        R"("idleMinutes":-4,"bundleIdentifier":"B","date":763291800,)"
        R"("id":"3f2504e0-4f89-11d3-9a0c-0305e82c3301"}]})";
    auto decoded = StoredForm<RizuLog>::decode(json);
    ASSERT_TRUE(decoded.ok()) << decoded.error().message;

    RizuLogEntry expected(*Uuid::fromString(exampleId), Instant{763291800}, "B", "N", Action::never,
                          -4, RizuOutcome::failed(RizuFailure::didNotHide), 7);
    expected.checkedAt = Instant{763291803};
    EXPECT_EQ(*decoded, RizuLog({expected}, FreedMemory(1000, 2, Instant{763291812.5})));
}

// The flag is stored just when true. Leaving it out for false loses nothing, because a document
// without the member decodes to an entry equal to one whose flag is false.
TEST(RizuLogStoredForm, AQuitForShortMemoryKeepsItsReasonAndOthersStoreNone) {
    RizuLogEntry sooner(*Uuid::fromString(exampleId), Instant{763291800}, "B", "N", Action::quit,
                        12, RizuOutcome::quit(), 7);
    sooner.memoryWasShort = true;
    const RizuLog log({sooner}, FreedMemory());
    const std::string stored = StoredForm<RizuLog>::encode(log);
    EXPECT_NE(stored.find(R"("memoryWasShort":true)"), std::string::npos);
    auto decoded = StoredForm<RizuLog>::decode(stored);
    ASSERT_TRUE(decoded.ok()) << decoded.error().message;
    EXPECT_EQ(*decoded, log);

    sooner.memoryWasShort = false;
    EXPECT_EQ(StoredForm<RizuLog>::encode(RizuLog({sooner}, FreedMemory())).find("memoryWasShort"),
              std::string::npos);
}

// entries is required but freed is not; without it the log starts from an empty total instead of
// failing.
TEST(RizuLogStoredForm, AMissingTotalReadsAsNothingCounted) {
    auto decoded = StoredForm<RizuLog>::decode(R"({"entries":[]})");
    ASSERT_TRUE(decoded.ok()) << decoded.error().message;
    EXPECT_EQ(decoded->freed, FreedMemory());
}

// These are the exact limits of the 64-bit types. A reader that went through double would fail,
// since a double has 53 bits of precision and 18446744073709551615 would round up to 2^64.
TEST(RizuLogStoredForm, IntegersTakeTheirWholeRange) {
    const std::string json =
        logWith(entryWith(R"("idleMinutes":-9223372036854775808,"outcome":{"quit":{}},)"
                          R"("memoryBytes":18446744073709551615)"),
                R"(,"freed":{"bytes":18446744073709551615,"apps":9223372036854775807})");
    auto decoded = StoredForm<RizuLog>::decode(json);
    ASSERT_TRUE(decoded.ok()) << decoded.error().message;
    const RizuLogEntry& entry = decoded->entries.at(0);
    EXPECT_EQ(entry.idleMinutes, std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(entry.memoryBytes, std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(decoded->freed.bytes, std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(decoded->freed.apps, std::numeric_limits<std::int64_t>::max());
    // Comparing the text again shows that the writer keeps all digits too. It works because the
    // input is compact and already in the encoder's member order.
    EXPECT_EQ(StoredForm<RizuLog>::encode(*decoded), json);
}

// Equality is exact, so the encoder has to write enough digits to get the same double back, for a
// large value with a fraction, a negative one and one as small as 1e-9.
TEST(RizuLogStoredForm, InstantsKeepTheirFraction) {
    RizuLogEntry entry = exampleEntry();
    entry.date = Instant{763291800.123456789};
    entry.checkedAt = Instant{-0.5};
    RizuLog log({entry}, FreedMemory(1, 1, Instant{1e-9}));
    auto decoded = StoredForm<RizuLog>::decode(StoredForm<RizuLog>::encode(log));
    ASSERT_TRUE(decoded.ok()) << decoded.error().message;
    EXPECT_EQ(*decoded, log);
}

TEST(RizuLogStoredForm, AnOverlongStoredLogReadsWholeAndShrinksAtTheNextAdd) {
    RizuLog stored;
    // The entries are pushed straight into the vector because add would cut the list at its limit.
    // The index is spread over the last two id bytes, so each entry has its own id.
    for (unsigned n = 0; n < 250; ++n) {
        RizuLogEntry entry = exampleEntry();
        Uuid::Bytes bytes{};
        bytes[14] = static_cast<std::uint8_t>(n >> 8);
        bytes[15] = static_cast<std::uint8_t>(n);
        entry.id = Uuid(bytes);
        stored.entries.push_back(entry);
    }
    auto decoded = StoredForm<RizuLog>::decode(StoredForm<RizuLog>::encode(stored));
    ASSERT_TRUE(decoded.ok()) << decoded.error().message;
    EXPECT_EQ(decoded->entries.size(), 250U);
    EXPECT_EQ(*decoded, stored);

    RizuLog log = *decoded;
    // Decoding kept all 250, and add does the trimming. The new entry goes to the front and the
    // oldest ones drop off the back: the new one plus stored entries 0 to 198 makes 200.
    log.add(exampleEntry());
    ASSERT_EQ(log.entries.size(), RizuLog::limit);
    EXPECT_EQ(log.entries.front(), exampleEntry());
    EXPECT_EQ(log.entries.back(), stored.entries[198]);
}

TEST(RizuLogStoredForm, TextIsWrittenAsUtf8AndReadBack) {
    RizuLogEntry entry = exampleEntry();
    // Covers a two-byte and a four-byte UTF-8 character along with the quote, newline and
    // backslash that JSON must escape.
    entry.appName = "Caf\xC3\xA9 \"Notes\"\n\\ \xF0\x9F\x98\x80";
    // The explicit length 10 keeps the NUL and what follows it, so encoder and decoder must go by
    // length and not stop at the NUL.
    entry.bundleIdentifier = std::string("nul\0inside", 10);
    RizuLog log({entry});
    auto decoded = StoredForm<RizuLog>::decode(StoredForm<RizuLog>::encode(log));
    ASSERT_TRUE(decoded.ok()) << decoded.error().message;
    EXPECT_EQ(*decoded, log);
}

} // namespace
