// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/apps/RuleDrafts.h"

#include "core/IdlePlanner.h"

#include <algorithm>

namespace lullwick::RuleDrafts {

// Decides which running apps are offered for a new rule and which minutes a row shows, purely from
// the lists passed in. Two kinds of match are used: an exact comparison of bundle identifiers here
// and in ownRule(), and IdlePlanner::rule() in listedApps().
std::vector<AppRule> runningAppsWithoutRule(const std::vector<AppRule>& running,
                                            const std::vector<AppRule>& rules) {
    std::vector<AppRule> result;
    for (const AppRule& draft : running) {
        const bool hasRule = std::any_of(rules.begin(), rules.end(), [&](const AppRule& rule) {
            return rule.bundleIdentifier == draft.bundleIdentifier;
        });
        if (!hasRule) {
            result.push_back(draft);
        }
    }
    return result;
}

// Apps in addedHere are kept before any rule is looked up; otherwise a row would vanish as soon as
// its rule was stored. With drafts A, B and C, rules for B and C, and C in addedHere, the result
// is A and C, and unruledCount() then gives 1.
std::vector<AppRule> listedApps(const std::vector<AppRule>& running,
                                const std::vector<AppRule>& rules,
                                const std::set<std::string>& addedHere) {
    std::vector<AppRule> result;
    for (const AppRule& draft : running) {
        if (addedHere.count(draft.bundleIdentifier) != 0 ||
            !IdlePlanner::rule(draft.bundleIdentifier, rules)) {
            result.push_back(draft);
        }
    }
    return result;
}

std::int64_t unruledCount(const std::vector<AppRule>& listed,
                          const std::set<std::string>& addedHere) {
    return std::count_if(listed.begin(), listed.end(), [&](const AppRule& draft) {
        return addedHere.count(draft.bundleIdentifier) == 0;
    });
}

// Returns a copy, so the result stays valid when the rules change afterwards.
std::optional<AppRule> ownRule(const std::string& bundleIdentifier,
                               const std::vector<AppRule>& rules) {
    const auto found = std::find_if(rules.begin(), rules.end(), [&](const AppRule& rule) {
        return rule.bundleIdentifier == bundleIdentifier;
    });
    if (found == rules.end()) {
        return std::nullopt;
    }
    return *found;
}

// The first source that applies wins. With other apps quit after 30 minutes, a draft of 12 shows
// 12 and no draft shows 30; an own rule beats both, whatever its action.
std::int64_t shownMinutes(const AppRule& app, const std::optional<AppRule>& ownRule,
                          std::optional<std::int64_t> draftMinutes,
                          const OtherAppsRule& otherApps) {
    if (ownRule) {
        return ownRule->minutes;
    }
    if (draftMinutes) {
        return *draftMinutes;
    }
    if (otherApps.mode == OtherAppsRule::Mode::leaveAlone) {
        return app.minutes;
    }
    return otherApps.minutes();
}

} // namespace lullwick::RuleDrafts
