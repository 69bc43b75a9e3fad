// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AppRule.h"
#include "Instant.h"
#include "OtherAppsRule.h"
#include "RizuAction.h"
#include "RunningAppState.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// Which running apps are due to be hidden, quit or previewed. Pure functions, no state.
namespace lullwick::IdlePlanner {

/// The rule that governs `bundleIdentifier` in `rules`: the first exact match, else the first
/// wildcard rule covering it, else none. An exact rule wins wherever it stands in the list.
std::optional<AppRule> rule(std::string_view bundleIdentifier, const std::vector<AppRule>& rules);

/// The due actions, in the order of `apps`, at most one per bundle identifier. Empty when
/// tidying is not enabled or a pause ending after `now` is in force. Front apps (any instance)
/// and the program itself are never returned.
std::vector<RizuAction> actions(const std::vector<AppRule>& rules, const OtherAppsRule& otherApps,
                                const std::vector<RunningAppState>& apps, Instant now,
                                bool isEnabled, std::optional<Instant> pausedUntil,
                                const std::optional<std::string>& ownBundleIdentifier);

/// The due actions, and how long the same arguments at a later `now` still plan nothing.
struct Plan {
    std::vector<RizuAction> actions;
    /// With every argument but `now` the same, nothing is due before this instant; none when
    /// nothing ever would be. `now` itself when something is due already.
    std::optional<Instant> nothingDueBefore;
};

/// As `actions`, with when the next action could fall due.
Plan plan(const std::vector<AppRule>& rules, const OtherAppsRule& otherApps,
          const std::vector<RunningAppState>& apps, Instant now, bool isEnabled,
          std::optional<Instant> pausedUntil,
          const std::optional<std::string>& ownBundleIdentifier);

} // namespace lullwick::IdlePlanner
