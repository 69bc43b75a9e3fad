// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AppRule.h"
#include "Instant.h"
#include "RizuOutcome.h"
#include "Uuid.h"

#include <cstdint>
#include <optional>
#include <string>

namespace lullwick {

/// One record of the log: an action taken on an app and how it turned out. Only `outcome`,
/// `checkedAt` and `memoryBytes` change after creation; the identity lists use is `id`.
struct RizuLogEntry {
    Uuid id;
    /// When the action was taken.
    Instant date;
    std::string bundleIdentifier;
    /// The app's display name at that time.
    std::string appName;
    /// `hide` or `quit`; a preview is recorded as `hide`.
    AppRule::Action action = AppRule::Action::hide;
    /// The minutes of the rule that made the app due.
    std::int64_t idleMinutes = 0;
    RizuOutcome outcome = RizuOutcome::pending();
    /// When the outcome was settled; none while pending and for entries never settled.
    std::optional<Instant> checkedAt;
    /// For a quit, the estimated memory of the app just before the request; none otherwise or
    /// when no estimate could be made.
    std::optional<std::uint64_t> memoryBytes;
    /// A quit asked ahead of the rule's minutes because memory was short.
    bool memoryWasShort = false;

    /// `checkedAt` starts as none.
    RizuLogEntry(Uuid id, Instant date, std::string bundleIdentifier, std::string appName,
                 AppRule::Action action, std::int64_t idleMinutes, RizuOutcome outcome,
                 std::optional<std::uint64_t> memoryBytes);

    /// `memoryBytes` when the outcome is `quit` or `quitAfterWaiting`, none otherwise: what the
    /// entry contributes to the freed total.
    std::optional<std::uint64_t> freedBytes() const;

    friend bool operator==(const RizuLogEntry&, const RizuLogEntry&) = default;
};

} // namespace lullwick
