// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Instant.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace lullwick {

/// Remembers for each app since when it has been unused. Lives in memory only: after a restart
/// every running app counts as unused from the first time it is seen.
class IdleClock {
public:
    /// Starts the app's unused time at `at` unless it already has one; since when it is unused.
    Instant sawRunning(std::string_view bundleIdentifier, Instant at);
    /// Starts the app's unused time afresh at `at`.
    void becameInactive(std::string_view bundleIdentifier, Instant at);
    /// Drops the app's entry, if any.
    void forget(std::string_view bundleIdentifier);
    /// Sets every existing entry to `at`; adds and removes none.
    void restartAll(Instant at);
    /// The app's entry, or `fallback` when it has none.
    Instant idleSince(std::string_view bundleIdentifier, Instant fallback) const;

    bool isEmpty() const { return since_.empty(); }
    /// Changes whenever an entry is added, set, dropped or restarted, so that what was read
    /// before stays true while it is the same.
    std::uint64_t generation() const { return generation_; }

    /// The same entries, whatever their history.
    friend bool operator==(const IdleClock& a, const IdleClock& b) { return a.since_ == b.since_; }

private:
    // Transparent hashing lets lookups take a string_view without building a string. Not
    // noexcept: libstdc++ then keeps each key's hash in its node, so a lookup does not hash
    // again every key it passes on its way.
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const {
            return std::hash<std::string_view>{}(text);
        }
    };
    std::unordered_map<std::string, Instant, Hash, std::equal_to<>> since_;
    std::uint64_t generation_ = 0;
};

} // namespace lullwick
