#include "IdlePlanner.h"

#include "Pause.h"

#include <unordered_map>
#include <unordered_set>

namespace lullwick::IdlePlanner {

namespace {

const AppRule* exactRule(std::string_view bundleIdentifier, const std::vector<AppRule>& rules) {
    for (const AppRule& rule : rules) {
        if (rule.bundleIdentifier == bundleIdentifier) {
            return &rule;
        }
    }
    return nullptr;
}

const AppRule* wildcardRule(std::string_view bundleIdentifier,
                            const std::vector<const AppRule*>& wildcards) {
    for (const AppRule* rule : wildcards) {
        if (rule->wildcardCovers(bundleIdentifier)) {
            return rule;
        }
    }
    return nullptr;
}

std::optional<RizuAction> ruledAction(const AppRule& rule, const RunningAppState& app,
                                      Duration unused) {
    if (!(unused >= rule.idleLimit())) {
        return std::nullopt;
    }
    switch (rule.action) {
    case AppRule::Action::hide:
        if (app.isHidden) {
            return std::nullopt;
        }
        return RizuAction::hide(app.bundleIdentifier);
    case AppRule::Action::quit:
        return RizuAction::quit(app.bundleIdentifier);
    case AppRule::Action::never:
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<RizuAction> unruledAction(const OtherAppsRule& otherApps, const RunningAppState& app,
                                        Duration unused) {
    if (!(unused >= otherApps.idleLimit())) {
        return std::nullopt;
    }
    switch (otherApps.mode) {
    case OtherAppsRule::Mode::leaveAlone:
        return std::nullopt;
    case OtherAppsRule::Mode::preview:
        if (app.isHidden) {
            return std::nullopt;
        }
        return RizuAction::previewHide(app.bundleIdentifier);
    case OtherAppsRule::Mode::hide:
        if (app.isHidden) {
            return std::nullopt;
        }
        return RizuAction::hide(app.bundleIdentifier);
    case OtherAppsRule::Mode::quit:
        return RizuAction::quit(app.bundleIdentifier);
    }
    return std::nullopt;
}

} // namespace

std::optional<AppRule> rule(std::string_view bundleIdentifier, const std::vector<AppRule>& rules) {
    if (const AppRule* exact = exactRule(bundleIdentifier, rules)) {
        return *exact;
    }
    for (const AppRule& candidate : rules) {
        if (candidate.wildcardCovers(bundleIdentifier)) {
            return candidate;
        }
    }
    return std::nullopt;
}

std::vector<RizuAction> actions(const std::vector<AppRule>& rules, const OtherAppsRule& otherApps,
                                const std::vector<RunningAppState>& apps, Instant now,
                                bool isEnabled, std::optional<Instant> pausedUntil,
                                const std::optional<std::string>& ownBundleIdentifier) {
    std::vector<RizuAction> result;
    if (!isEnabled || Pause::isPaused(pausedUntil, now) || apps.empty()) {
        return result;
    }

    // try_emplace keeps the first rule of each bundle identifier.
    std::unordered_map<std::string_view, const AppRule*> exact;
    exact.reserve(rules.size());
    std::vector<const AppRule*> wildcards;
    for (const AppRule& rule : rules) {
        exact.try_emplace(rule.bundleIdentifier, &rule);
        if (rule.isWildcard()) {
            wildcards.push_back(&rule);
        }
    }

    std::unordered_set<std::string_view> front;
    for (const RunningAppState& app : apps) {
        if (app.isActive) {
            front.insert(app.bundleIdentifier);
        }
    }

    std::unordered_set<std::string_view> seen;
    seen.reserve(apps.size());
    for (const RunningAppState& app : apps) {
        if (ownBundleIdentifier && *ownBundleIdentifier == app.bundleIdentifier) {
            continue;
        }
        if (!seen.insert(app.bundleIdentifier).second) {
            continue;
        }
        if (front.contains(app.bundleIdentifier)) {
            continue;
        }
        const AppRule* governing = nullptr;
        if (auto found = exact.find(app.bundleIdentifier); found != exact.end()) {
            governing = found->second;
        } else {
            governing = wildcardRule(app.bundleIdentifier, wildcards);
        }
        Duration unused = now - app.idleSince;
        std::optional<RizuAction> action = governing ? ruledAction(*governing, app, unused)
                                                     : unruledAction(otherApps, app, unused);
        if (action) {
            result.push_back(std::move(*action));
        }
    }
    return result;
}

} // namespace lullwick::IdlePlanner
