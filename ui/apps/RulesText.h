// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
// moc cannot parse the C++20 library headers the core pulls in, and needs none of them.
#ifndef Q_MOC_RUN
#include "core/AppRule.h"
#include "core/OtherAppsRule.h"
#endif

#include <cstdint>
#include <vector>

namespace lullwick {

/// The sentences of the rule list. Plain text, built here rather than looked up: their numbers
/// and plural forms are part of the sentence.
namespace RulesText {

/// How the rule relates to the rule for other apps, shown under its name; empty when the rule
/// simply makes the app tidied.
QString ruleCaption(const AppRule& rule, const OtherAppsRule& otherApps);

/// What the rule for other apps does, and how many rules stand apart from it.
QString otherAppsExplanation(const OtherAppsRule& otherApps, const std::vector<AppRule>& rules);

/// "{n} apps set to Never are left out; {k} apps with Hide or Quit follow their own rule." with
/// the parts whose count is 0 left out; empty when both are 0.
QString ruleCountsClause(std::int64_t neverCount, std::int64_t tidyingCount);

} // namespace RulesText

} // namespace lullwick
