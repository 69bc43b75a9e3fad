// SPDX-License-Identifier: GPL-3.0-or-later
#include "RizuLog.h"

#include <algorithm>
#include <utility>

namespace lullwick {

namespace {

// Keeps a newest-first list of actions and a running total of freed memory. A new entry goes to
// the front, and a later check by id or the end of the app updates it through settle, which is
// where the total grows. Dropping or clearing entries leaves the total alone.
void dropBeyondLimit(std::vector<RizuLogEntry>& entries) {
    if (entries.size() > RizuLog::limit) {
        entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(RizuLog::limit), entries.end());
    }
}

// Each entry adds to the total at most once, however often it is settled.
void settle(RizuLogEntry& entry, RizuOutcome as, Instant at, FreedMemory& freed) {
    // Read before the outcome is overwritten, because freedBytes depends on it: pending to quit
    // with 500 bytes adds 500, and quit to quitAfterWaiting afterwards adds nothing.
    bool countedBefore = entry.freedBytes().has_value();
    entry.outcome = as;
    entry.checkedAt = at;
    if (auto bytes = entry.freedBytes(); bytes && !countedBefore) {
        freed.addQuit(*bytes, at);
    }
}

} // namespace

RizuLog::RizuLog(std::vector<RizuLogEntry> entries, FreedMemory freed)
    : entries(std::move(entries)), freed(freed) {
    // The parameter of the same name has been moved from, so `this->` is needed to reach the
    // member.
    dropBeyondLimit(this->entries);
}

void RizuLog::add(RizuLogEntry entry) {
    entries.insert(entries.begin(), std::move(entry));
    dropBeyondLimit(entries);
}

void RizuLog::resolve(const Uuid& id, RizuOutcome as, Instant at) {
    auto found = std::find_if(entries.begin(), entries.end(),
                              [&](const RizuLogEntry& entry) { return entry.id == id; });
    if (found == entries.end()) {
        return;
    }
    settle(*found, as, at, freed);
}

bool RizuLog::appTerminated(std::string_view bundleIdentifier, Instant at) {
    auto newestQuit = std::find_if(entries.begin(), entries.end(), [&](const RizuLogEntry& entry) {
        return entry.bundleIdentifier == bundleIdentifier && entry.action == AppRule::Action::quit;
    });
    // The window is inclusive: an entry 3600 seconds old can still be settled, one of 3601 cannot.
    if (newestQuit == entries.end() || at - newestQuit->date > lateQuitWindow) {
        return false;
    }
    if (newestQuit->outcome == RizuOutcome::pending()) {
        // Settled in place rather than by id: a stored log may repeat an id.
        settle(*newestQuit, RizuOutcome::quit(), at, freed);
        return true;
    }
    if (newestQuit->outcome == RizuOutcome::failed(RizuFailure::stillRunning)) {
        settle(*newestQuit, RizuOutcome::quitAfterWaiting(), at, freed);
        return true;
    }
    return false;
}

void RizuLog::markPendingUnchecked() {
    for (RizuLogEntry& entry : entries) {
        if (entry.outcome == RizuOutcome::pending()) {
            // Set directly rather than through settle, which would stamp a check time although no
            // check took place.
            entry.outcome = RizuOutcome::unchecked();
        }
    }
}

void RizuLog::clear() {
    entries.clear();
}

void RizuLog::resetFreed() {
    freed = FreedMemory();
}

} // namespace lullwick
