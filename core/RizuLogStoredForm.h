// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FreedMemory.h"
#include "JsonFields.h"
#include "RizuLog.h"
#include "RizuLogEntry.h"
#include "RizuOutcome.h"
#include "StoredForm.h"

#include <string>
#include <string_view>

namespace lullwick {

// The stored log and its parts. Members are written in a fixed order, instants as numbers with
// their fraction, identifiers in upper case, and optional members left out when none. Readers
// accept any member order, ignore members they do not know and take a document whole or not at
// all: every decode returns a DecodingError naming the member at fault when anything does not
// fit. The fromJson readers throw JsonFields::Failure, for decoders of a larger document.

/// An object with exactly one case member: {"quit":{}}, or {"failed":{"_0":"stillRunning"}}.
/// When reading, members that are not case names are ignored and the contents of a case
/// without payload are too, as long as they form an object.
template <> struct StoredForm<RizuOutcome> {
    static std::string encode(const RizuOutcome& outcome);
    static Result<RizuOutcome, DecodingError> decode(std::string_view bytes);

    static JsonFields::Json toJson(const RizuOutcome& outcome);
    static RizuOutcome fromJson(const JsonFields::Json& value, std::string_view what);
};

/// An object with "id", "date", "bundleIdentifier", "appName", "action", "idleMinutes",
/// "outcome", then "checkedAt" and "memoryBytes" when present.
template <> struct StoredForm<RizuLogEntry> {
    static std::string encode(const RizuLogEntry& entry);
    static Result<RizuLogEntry, DecodingError> decode(std::string_view bytes);

    static JsonFields::Json toJson(const RizuLogEntry& entry);
    static RizuLogEntry fromJson(const JsonFields::Json& value, std::string_view what);
};

/// An object with "bytes", "apps", then "since" when present.
template <> struct StoredForm<FreedMemory> {
    static std::string encode(const FreedMemory& freed);
    static Result<FreedMemory, DecodingError> decode(std::string_view bytes);

    static JsonFields::Json toJson(const FreedMemory& freed);
    static FreedMemory fromJson(const JsonFields::Json& value, std::string_view what);
};

/// An object with "entries" (newest first) and "freed". A missing "freed" reads as nothing
/// counted. A stored log longer than RizuLog::limit is read whole, not cut.
template <> struct StoredForm<RizuLog> {
    static std::string encode(const RizuLog& log);
    static Result<RizuLog, DecodingError> decode(std::string_view bytes);

    static JsonFields::Json toJson(const RizuLog& log);
    static RizuLog fromJson(const JsonFields::Json& value, std::string_view what);
};

} // namespace lullwick
