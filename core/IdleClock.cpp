// SPDX-License-Identifier: GPL-3.0-or-later
#include "IdleClock.h"

namespace lullwick {

// An entry already there is returned untouched, so repeated sightings do not move the start or the
// generation: seen at 100 and again at 160, the app still counts from 100.
Instant IdleClock::sawRunning(std::string_view bundleIdentifier, Instant at) {
    if (auto found = since_.find(bundleIdentifier); found != since_.end()) {
        return found->second;
    }
    since_.emplace(std::string(bundleIdentifier), at);
    ++generation_;
    return at;
}

void IdleClock::becameInactive(std::string_view bundleIdentifier, Instant at) {
    if (auto found = since_.find(bundleIdentifier); found != since_.end()) {
        found->second = at;
    } else {
        since_.emplace(std::string(bundleIdentifier), at);
    }
    // Counted on both branches, and even when `at` equals the stored instant.
    ++generation_;
}

void IdleClock::forget(std::string_view bundleIdentifier) {
    if (auto found = since_.find(bundleIdentifier); found != since_.end()) {
        since_.erase(found);
        // Dropping an app that has no entry changes nothing, so the generation stays.
        ++generation_;
    }
}

void IdleClock::restartAll(Instant at) {
    for (auto& entry : since_) {
        entry.second = at;
    }
    // Counted once for the whole sweep, also when there are no entries.
    ++generation_;
}

Instant IdleClock::idleSince(std::string_view bundleIdentifier, Instant fallback) const {
    auto found = since_.find(bundleIdentifier);
    return found == since_.end() ? fallback : found->second;
}

} // namespace lullwick
