// SPDX-License-Identifier: GPL-3.0-or-later
#include "RizuLogStoredForm.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace lullwick {

namespace {

using JsonFields::Json;

// Turns the action log and its parts into JSON and back. For writing, the log's toJson builds a
// tree from the toJson of each entry and of the freed total, an entry in turn nests its outcome,
// and encode dumps the result. Reading follows the same nesting through fromJson, where the first
// member that does not fit throws JsonFields::Failure and ends the whole read. The small helpers
// convert single members and put the member's name in front of the message. Each decode passes its
// fromJson to JsonFields::decodeDocument and supplies the name used for the outermost value.
[[noreturn]] void fail(std::string_view what, std::string_view problem) {
    throw JsonFields::Failure{std::string(what) + ": " + std::string(problem)};
}

std::string path(std::string_view outer, std::string_view inner) {
    return std::string(outer) + "." + std::string(inner);
}

// Runs `read` and, when it fails, puts `where` in front of the message so it names the member.
template <class Read> auto within(std::string_view where, Read&& read) {
    try {
        return read();
    } catch (JsonFields::Failure& failure) {
        // Prefixes add up from the inside out: a malformed id in the third entry fails as "id:
        // ..." and leaves here as "entries[2]: id: ...".
        failure.message = std::string(where) + ": " + failure.message;
        // Rethrows the caught object itself. Because it was caught by reference, the longer
        // message travels with it.
        throw;
    }
}

Uuid uuid(const Json& value, std::string_view what) {
    if (auto id = Uuid::fromString(JsonFields::string(value, what))) {
        return *id;
    }
    // Needs no return after it, since fail never comes back.
    fail(what, "Attempted to decode UUID from invalid UUID string.");
}

AppRule::Action action(const Json& value, std::string_view what) {
    std::string raw = JsonFields::string(value, what);
    if (auto found = AppRule::actionFromRawValue(raw)) {
        return *found;
    }
    fail(what, "Cannot initialize Action from invalid String value " + raw);
}

RizuFailure failure(const Json& value, std::string_view what) {
    std::string raw = JsonFields::string(value, what);
    if (auto found = rizuFailureFromRawValue(raw)) {
        return *found;
    }
    fail(what, "Cannot initialize RizuFailure from invalid String value " + raw);
}

template <class T, class Read>
std::optional<T> optionalMember(const Json& object, std::string_view key, Read read) {
    // A null pointer from the lookup means none. A member that is found but has the wrong form
    // still throws from `read`, so a damaged optional value is not mistaken for a missing one.
    if (const Json* member = JsonFields::optional(object, key)) {
        return read(*member, key);
    }
    return std::nullopt;
}

} // namespace

// Outcome

Json StoredForm<RizuOutcome>::toJson(const RizuOutcome& outcome) {
    // Stays an empty object for all cases but `failed`, and is still written, because fromJson
    // insists on an object as the contents of the case member.
    Json payload = Json::object();
    if (auto reason = outcome.failure()) {
        payload["_0"] = std::string(rawValue(*reason));
    }
    Json object = Json::object();
    object[std::string(RizuOutcome::caseName(outcome.outcomeCase()))] = std::move(payload);
    return object;
}

RizuOutcome StoredForm<RizuOutcome>::fromJson(const Json& value, std::string_view what) {
    const Json& object = JsonFields::object(value, what);
    std::optional<RizuOutcome::Case> found;
    const Json* payload = nullptr;
    std::size_t caseMembers = 0;
    // Looks at all members instead of stopping at the first match, so that two cases in one object
    // are noticed: {"quit":{},"hidden":{}} counts 2 and is refused, as is {} with 0, while
    // {"quit":{},"note":1} counts 1 and passes.
    for (auto member = object.begin(); member != object.end(); ++member) {
        if (auto outcomeCase = RizuOutcome::caseFromName(member.key())) {
            ++caseMembers;
            found = outcomeCase;
            payload = &member.value();
        }
    }
    if (caseMembers != 1) {
        fail(what, "Invalid number of keys found, expected one.");
    }
    // From here on `found` and `payload` are both set, since the count is exactly one;
    // dereferencing them before that check would not be valid.
    std::string payloadPath = path(what, RizuOutcome::caseName(*found));
    const Json& contents = JsonFields::object(*payload, payloadPath);
    // Yields none just for `failed`, so the code below runs for that case alone and can demand a
    // reason.
    if (auto outcome = RizuOutcome::withoutPayload(*found)) {
        return *outcome;
    }
    // Builds the full path for the message: with `what` as "outcome" this is "outcome.failed._0".
    std::string reasonPath = path(payloadPath, "_0");
    return RizuOutcome::failed(failure(JsonFields::required(contents, "_0"), reasonPath));
}

std::string StoredForm<RizuOutcome>::encode(const RizuOutcome& outcome) {
    return JsonFields::dump(toJson(outcome));
}

Result<RizuOutcome, DecodingError> StoredForm<RizuOutcome>::decode(std::string_view bytes) {
    return JsonFields::decodeDocument<RizuOutcome>(
        bytes, [](const Json& document) { return fromJson(document, "outcome"); });
}

// Entry

Json StoredForm<RizuLogEntry>::toJson(const RizuLogEntry& entry) {
    Json object = Json::object();
    object["id"] = entry.id.toString();
    object["date"] = JsonFields::encodeInstant(entry.date);
    object["bundleIdentifier"] = entry.bundleIdentifier;
    object["appName"] = entry.appName;
    object["action"] = std::string(AppRule::rawValue(entry.action));
    object["idleMinutes"] = entry.idleMinutes;
    object["outcome"] = StoredForm<RizuOutcome>::toJson(entry.outcome);
    if (entry.checkedAt) {
        object["checkedAt"] = JsonFields::encodeInstant(*entry.checkedAt);
    }
    if (entry.memoryBytes) {
        object["memoryBytes"] = *entry.memoryBytes;
    }
    // Written only when true. The reader takes a missing member as false, so both values survive a
    // write and a read.
    if (entry.memoryWasShort) {
        object["memoryWasShort"] = true;
    }
    return object;
}

RizuLogEntry StoredForm<RizuLogEntry>::fromJson(const Json& value, std::string_view what) {
    const Json& object = JsonFields::object(value, what);
    // Members are read one after another and the first bad one throws, so this order decides which
    // fault is reported when an entry has several.
    Uuid id = uuid(JsonFields::required(object, "id"), "id");
    Instant date = JsonFields::instant(JsonFields::required(object, "date"), "date");
    std::string bundleIdentifier =
        JsonFields::string(JsonFields::required(object, "bundleIdentifier"), "bundleIdentifier");
    std::string appName = JsonFields::string(JsonFields::required(object, "appName"), "appName");
    AppRule::Action entryAction = action(JsonFields::required(object, "action"), "action");
    std::int64_t idleMinutes =
        JsonFields::int64(JsonFields::required(object, "idleMinutes"), "idleMinutes");
    RizuOutcome outcome =
        StoredForm<RizuOutcome>::fromJson(JsonFields::required(object, "outcome"), "outcome");
    std::optional<Instant> checkedAt =
        optionalMember<Instant>(object, "checkedAt", JsonFields::instant);
    std::optional<std::uint64_t> memoryBytes =
        optionalMember<std::uint64_t>(object, "memoryBytes", JsonFields::uint64);

    RizuLogEntry entry(id, date, std::move(bundleIdentifier), std::move(appName), entryAction,
                       idleMinutes, outcome, memoryBytes);
    // The constructor takes neither this nor `memoryWasShort`; leaving out either assignment would
    // silently drop the stored value.
    entry.checkedAt = checkedAt;
    entry.memoryWasShort =
        optionalMember<bool>(object, "memoryWasShort", JsonFields::boolean).value_or(false);
    return entry;
}

std::string StoredForm<RizuLogEntry>::encode(const RizuLogEntry& entry) {
    return JsonFields::dump(toJson(entry));
}

Result<RizuLogEntry, DecodingError> StoredForm<RizuLogEntry>::decode(std::string_view bytes) {
    return JsonFields::decodeDocument<RizuLogEntry>(
        bytes, [](const Json& document) { return fromJson(document, "entry"); });
}

// Freed total

Json StoredForm<FreedMemory>::toJson(const FreedMemory& freed) {
    Json object = Json::object();
    object["bytes"] = freed.bytes;
    object["apps"] = freed.apps;
    // Left out when none, which fromJson turns back into none.
    if (freed.since) {
        object["since"] = JsonFields::encodeInstant(*freed.since);
    }
    return object;
}

FreedMemory StoredForm<FreedMemory>::fromJson(const Json& value, std::string_view what) {
    const Json& object = JsonFields::object(value, what);
    std::uint64_t bytes = JsonFields::uint64(JsonFields::required(object, "bytes"), "bytes");
    std::int64_t apps = JsonFields::int64(JsonFields::required(object, "apps"), "apps");
    return FreedMemory(bytes, apps, optionalMember<Instant>(object, "since", JsonFields::instant));
}

std::string StoredForm<FreedMemory>::encode(const FreedMemory& freed) {
    return JsonFields::dump(toJson(freed));
}

Result<FreedMemory, DecodingError> StoredForm<FreedMemory>::decode(std::string_view bytes) {
    return JsonFields::decodeDocument<FreedMemory>(
        bytes, [](const Json& document) { return fromJson(document, "freed"); });
}

// Log

Json StoredForm<RizuLog>::toJson(const RizuLog& log) {
    Json entries = Json::array();
    // Array order is the log's own order, newest first, and nothing sorts it again on reading.
    for (const RizuLogEntry& entry : log.entries) {
        entries.push_back(StoredForm<RizuLogEntry>::toJson(entry));
    }
    Json object = Json::object();
    object["entries"] = std::move(entries);
    object["freed"] = StoredForm<FreedMemory>::toJson(log.freed);
    return object;
}

RizuLog StoredForm<RizuLog>::fromJson(const Json& value, std::string_view what) {
    const Json& object = JsonFields::object(value, what);
    const Json& stored = JsonFields::array(JsonFields::required(object, "entries"), "entries");
    std::vector<RizuLogEntry> entries;
    entries.reserve(stored.size());
    // Counts by index because the message needs the position. One bad entry rejects the log as a
    // whole; none is skipped.
    for (std::size_t index = 0; index < stored.size(); ++index) {
        entries.push_back(within("entries[" + std::to_string(index) + "]", [&] {
            return StoredForm<RizuLogEntry>::fromJson(stored[index], "entry");
        }));
    }
    FreedMemory freed;
    // Unlike "entries", this member may be missing, and `freed` then keeps its default value. If
    // present, it must be valid.
    if (const Json* storedFreed = JsonFields::optional(object, "freed")) {
        freed = within("freed",
                       [&] { return StoredForm<FreedMemory>::fromJson(*storedFreed, "freed"); });
    }
    // Assigned rather than passed to the constructor: a stored log is read whole, even one
    // beyond the limit, and only shrinks at the next add.
    RizuLog log;
    log.entries = std::move(entries);
    log.freed = freed;
    return log;
}

std::string StoredForm<RizuLog>::encode(const RizuLog& log) {
    return JsonFields::dump(toJson(log));
}

Result<RizuLog, DecodingError> StoredForm<RizuLog>::decode(std::string_view bytes) {
    return JsonFields::decodeDocument<RizuLog>(
        bytes, [](const Json& document) { return fromJson(document, "log"); });
}

} // namespace lullwick
