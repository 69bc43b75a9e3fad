// SPDX-License-Identifier: GPL-3.0-or-later
#include "RizuLogEntry.h"

#include <utility>

namespace lullwick {

// Builds a log entry from its parts and works out from the current outcome how much memory it
// counts as freed, so a changed outcome shows at the next call.
RizuLogEntry::RizuLogEntry(Uuid id, Instant date, std::string bundleIdentifier, std::string appName,
                           AppRule::Action action, std::int64_t idleMinutes, RizuOutcome outcome,
                           std::optional<std::uint64_t> memoryBytes)
    : id(id), date(date), bundleIdentifier(std::move(bundleIdentifier)),
      appName(std::move(appName)), action(action), idleMinutes(idleMinutes), outcome(outcome),
      memoryBytes(memoryBytes) {}

std::optional<std::uint64_t> RizuLogEntry::freedBytes() const {
    switch (outcome.outcomeCase()) {
    case RizuOutcome::Case::quit:
    case RizuOutcome::Case::quitAfterWaiting:
        return memoryBytes;
    // Pending and failed outcomes land here, and a new case frees nothing until it is listed
    // above.
    default:
        return std::nullopt;
    }
}

} // namespace lullwick
