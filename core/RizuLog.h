// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FreedMemory.h"
#include "Instant.h"
#include "RizuLogEntry.h"
#include "RizuOutcome.h"
#include "Uuid.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace lullwick {

/// The log of actions, newest first, with the freed-memory total.
///
/// `entries` may hold more than `limit` when a stored log that long is read back: it is kept
/// whole and shrinks at the next `add`.
struct RizuLog {
    /// The most entries the log keeps.
    static constexpr std::size_t limit = 200;
    /// How old a quit entry may be and still be settled by the app's termination.
    static constexpr Duration lateQuitWindow = 3600;

    std::vector<RizuLogEntry> entries;
    FreedMemory freed;

    /// Keeps only the first `limit` of `entries`.
    explicit RizuLog(std::vector<RizuLogEntry> entries = {}, FreedMemory freed = {});

    /// Puts `entry` first, then drops the oldest entries beyond `limit`.
    void add(RizuLogEntry entry);

    /// Gives the first entry with `id` the outcome `as`, settled at `at`, and adds its memory to
    /// the total if it counts now and did not before. An unknown id changes nothing.
    void resolve(const Uuid& id, RizuOutcome as, Instant at);

    /// Settles the newest quit entry of an app that has just terminated: `pending` becomes
    /// `quit` and `failed(stillRunning)` becomes `quitAfterWaiting`, provided the entry is at
    /// most `lateQuitWindow` old at `at`. Older quit entries of the app are never considered.
    /// False when nothing changed.
    bool appTerminated(std::string_view bundleIdentifier, Instant at);

    /// Every `pending` entry becomes `unchecked`; `checkedAt` is left as it is.
    void markPendingUnchecked();

    /// Removes all entries; the total stays.
    void clear();

    /// Sets the total back to nothing counted; the entries stay.
    void resetFreed();

    friend bool operator==(const RizuLog&, const RizuLog&) = default;
};

} // namespace lullwick
