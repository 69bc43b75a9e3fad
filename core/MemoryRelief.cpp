// SPDX-License-Identifier: GPL-3.0-or-later
#include "MemoryRelief.h"

#include "IdlePlanner.h"

#include <algorithm>
#include <unordered_set>

namespace lullwick::MemoryRelief {

// Chooses which idle apps a memory shortage may quit early. candidates reduces the running apps to
// identifiers under a quit rule, and first ranks a list of measured candidates, answering with an
// index into that list rather than an identifier. Neither remembers anything between calls.
std::vector<std::string> candidates(const std::vector<AppRule>& rules,
                                    const OtherAppsRule& otherApps,
                                    const std::vector<RunningAppState>& apps, Instant now,
                                    const std::optional<std::string>& ownBundleIdentifier) {
    // Gathered in a pass of its own because an app's active instance may come after an idle one in
    // the list.
    std::unordered_set<std::string_view> inUse;
    for (const RunningAppState& app : apps) {
        if (app.isActive) {
            inUse.insert(app.bundleIdentifier);
        }
    }
    std::vector<std::string> result;
    std::unordered_set<std::string_view> seen;
    for (const RunningAppState& app : apps) {
        // The insert runs first, so a first row that fails a later test still uses up its
        // identifier.
        if (!seen.insert(app.bundleIdentifier).second || inUse.contains(app.bundleIdentifier) ||
            (ownBundleIdentifier && *ownBundleIdentifier == app.bundleIdentifier) ||
            !(now - app.idleSince >= floor)) {
            continue;
        }
        const std::optional<AppRule> rule = IdlePlanner::rule(app.bundleIdentifier, rules);
        const bool quits = rule ? rule->action == AppRule::Action::quit
                                : otherApps.mode == OtherAppsRule::Mode::quit;
        if (quits) {
            result.push_back(app.bundleIdentifier);
        }
    }
    return result;
}

std::optional<std::size_t> first(const std::vector<Measured>& measured) {
    std::optional<std::size_t> best;
    double bestRate = -1;
    for (std::size_t index = 0; index < measured.size(); ++index) {
        const Measured& candidate = measured[index];
        // Unused at least the floor, so the minutes are never near zero.
        const double minutes = std::max(candidate.unused, floor) / 60.0;
        // 300 MB unused for 10 minutes rates 30 MB a minute and beats 400 MB unused for 20. The
        // -0.5 sits above the starting -1 but below a measured 0.
        const double rate =
            candidate.bytes ? static_cast<double>(*candidate.bytes) / minutes : -0.5;
        if (!best || rate > bestRate) {
            best = index;
            bestRate = rate;
        }
    }
    return best;
}

} // namespace lullwick::MemoryRelief
