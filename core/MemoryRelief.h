// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AppRule.h"
#include "Instant.h"
#include "OtherAppsRule.h"
#include "RunningAppState.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// Which idle apps a memory shortage may quit ahead of their minutes, and which first. Pure
/// functions, no state.
namespace lullwick::MemoryRelief {

/// Unused at least this long before a shortage quits an app sooner: an app put aside a minute
/// ago is likely to be wanted again.
inline constexpr Duration floor = 5 * 60;

/// The apps a shortage may quit, in the order of `apps`, once per bundle identifier (its first
/// row): those whose rule, their own or the rule for other apps, is to quit, unused at least
/// `floor`. Never an app with an instance in front or otherwise in use, nor the program itself.
std::vector<std::string> candidates(const std::vector<AppRule>& rules,
                                    const OtherAppsRule& otherApps,
                                    const std::vector<RunningAppState>& apps, Instant now,
                                    const std::optional<std::string>& ownBundleIdentifier);

/// A candidate with what quitting it would give back.
struct Measured {
    /// None when no process could be measured.
    std::optional<std::uint64_t> bytes;
    Duration unused = 0;
};

/// The one that gives back the most memory per minute unused; the earlier on a tie, and one
/// without a figure only when no other has one. None for an empty list.
std::optional<std::size_t> first(const std::vector<Measured>& measured);

} // namespace lullwick::MemoryRelief
