// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Strict reading and exact writing of the stored JSON documents. The readers throw
// JsonFields::Failure, which only the document decoders catch: nothing leaves the core as an
// exception.

#include "DecodingError.h"
#include "Instant.h"
#include "Result.h"

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace lullwick::JsonFields {

/// Member order is kept on writing.
using Json = nlohmann::ordered_json;

struct Failure {
    std::string message;
};

/// The member, or a failure naming it when it is missing.
const Json& required(const Json& object, std::string_view key);
/// The member, or null when it is missing.
const Json* optional(const Json& object, std::string_view key);

const Json& object(const Json& value, std::string_view what);
const Json& array(const Json& value, std::string_view what);
std::string string(const Json& value, std::string_view what);
bool boolean(const Json& value, std::string_view what);
/// Whole numbers only: a fraction or a value outside the range is a failure, never a wrap.
std::int64_t int64(const Json& value, std::string_view what);
std::uint64_t uint64(const Json& value, std::string_view what);
Instant instant(const Json& value, std::string_view what);

/// Whole instants are written as integers, others with the shortest fraction that reads back
/// as the same double.
Json encodeInstant(Instant at);

/// Compact output. Text that is not valid UTF-8 is replaced rather than failing the write.
std::string dump(const Json& document);

/// The deepest nesting of arrays and objects a stored document may have. The stored forms need
/// four levels; the limit keeps the recursive parts of the JSON library (copies, comparisons)
/// far from the end of the stack whatever an unknown member holds.
inline constexpr std::size_t maximumDepth = 256;

/// Whether arrays and objects in `bytes` nest deeper than `limit`, counted without parsing and
/// without recursion; brackets inside strings do not count.
bool nestsDeeperThan(std::string_view bytes, std::size_t limit);

/// Parses `bytes` and hands the document to `decode`; any failure becomes a DecodingError.
template <class T>
Result<T, DecodingError> decodeDocument(std::string_view bytes,
                                        const std::function<T(const Json&)>& decode) {
    if (nestsDeeperThan(bytes, maximumDepth)) {
        return DecodingError{"The given data was not valid JSON: it nests too deeply."};
    }
    Json document = Json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (document.is_discarded()) {
        return DecodingError{"The given data was not valid JSON."};
    }
    try {
        return decode(document);
    } catch (const Failure& failure) {
        return DecodingError{failure.message};
    } catch (const nlohmann::json::exception& error) {
        return DecodingError{error.what()};
    }
}

} // namespace lullwick::JsonFields
