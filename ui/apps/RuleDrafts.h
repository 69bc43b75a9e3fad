// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// moc cannot parse the C++20 library headers the core pulls in, and needs none of them.
#ifndef Q_MOC_RUN
#include "core/AppRule.h"
#include "core/OtherAppsRule.h"
#endif

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace lullwick {

/// Which running apps the Apps and Running tabs offer, and what a row of the Running tab shows
/// before it has a rule.
namespace RuleDrafts {

/// The drafts, in their order, whose bundle identifier is not exactly that of a rule; a
/// wildcard rule does not count, so its apps can still get a rule of their own.
std::vector<AppRule> runningAppsWithoutRule(const std::vector<AppRule>& running,
                                            const std::vector<AppRule>& rules);

/// The drafts, in their order, that no rule governs (wildcards included), plus those given a
/// rule on the Running tab since it appeared (`addedHere`).
std::vector<AppRule> listedApps(const std::vector<AppRule>& running,
                                const std::vector<AppRule>& rules,
                                const std::set<std::string>& addedHere);

/// The listed drafts that were not given a rule here.
std::int64_t unruledCount(const std::vector<AppRule>& listed,
                          const std::set<std::string>& addedHere);

/// The first rule for exactly this bundle identifier; a wildcard rule is never an app's own.
std::optional<AppRule> ownRule(const std::string& bundleIdentifier,
                               const std::vector<AppRule>& rules);

/// The minutes a Running row shows: its own rule's, else the typed draft minutes, else the
/// draft's under Leave Alone, else the other apps' minutes.
std::int64_t shownMinutes(const AppRule& app, const std::optional<AppRule>& ownRule,
                          std::optional<std::int64_t> draftMinutes, const OtherAppsRule& otherApps);

} // namespace RuleDrafts

} // namespace lullwick
