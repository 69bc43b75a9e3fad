// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AppRule.h"

#include <string>
#include <string_view>
#include <vector>

/// The apps kept out of tidying by default: file managers, terminals, developer tools, password
/// managers, video calls and screen sharing. They are protected only through the `never` rules
/// that are added to the user's list; the planner knows nothing of these lists.
namespace lullwick::ProtectedApps {

/// The 17 `never` rules of 5 minutes under their macOS bundle identifiers, in a fixed order.
/// Built once, on first use.
const std::vector<AppRule>& defaultRules();

/// The same kinds of apps under their Linux desktop IDs, `never` with 5 minutes. Built once, on
/// first use.
const std::vector<AppRule>& linuxDefaultRules();

/// The desktop-entry categories of the same kinds of apps: file managers, terminals, IDEs,
/// video calls and remote desktops. Password managers have no category of their own and are
/// known only by their IDs.
const std::vector<std::string_view>& protectedCategories();

/// Whether an app of these desktop-entry categories is of a protected kind.
bool isProtectedKind(const std::vector<std::string>& categories);

/// `to` unchanged and in order, followed by each rule of `defaults`, in order, whose bundle
/// identifier is neither in `to` nor among the defaults already taken.
std::vector<AppRule> addingInstalledDefaults(const std::vector<AppRule>& defaults,
                                             const std::vector<AppRule>& to);

} // namespace lullwick::ProtectedApps
