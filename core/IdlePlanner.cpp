// SPDX-License-Identifier: GPL-3.0-or-later
#include "IdlePlanner.h"

#include "Pause.h"

#include <unordered_map>
#include <unordered_set>

namespace lullwick::IdlePlanner {

namespace {

// Decides which running apps are due for an action. actions() indexes the exact and wildcard rules
// once, collects the front apps, then walks the apps, passing each one it does not skip to
// ruledAction or, when no rule governs it, to unruledAction. rule() finds the governing rule for a
// single identifier by plain scans, so both paths must keep the same precedence: exact before
// wildcard, then list order.
const AppRule* exactRule(std::string_view bundleIdentifier, const std::vector<AppRule>& rules) {
    for (const AppRule& rule : rules) {
        if (rule.bundleIdentifier == bundleIdentifier) {
            return &rule;
        }
    }
    return nullptr;
}

// Every wildcard prefix ends in a dot, so the prefixes that can cover an identifier are its
// leading parts up to each of its dots: a few lookups instead of a walk over every wildcard.
class WildcardIndex {
public:
    // The index holds string views into the rules and a pointer to the list, so the list must
    // outlive it and stay unchanged.
    explicit WildcardIndex(const std::vector<AppRule>& rules) : rules_(&rules) {
        for (std::size_t index = 0; index < rules.size(); ++index) {
            const AppRule& rule = rules[index];
            if (rule.isWildcard()) {
                std::string_view prefix(rule.bundleIdentifier);
                prefix.remove_suffix(1);
                // The first rule of a prefix in list order is the one that can win.
                byPrefix_.try_emplace(prefix, index);
            }
        }
    }

    /// The first wildcard rule in list order that covers `bundleIdentifier`, or null.
    const AppRule* find(std::string_view bundleIdentifier) const {
        if (byPrefix_.empty()) {
            return nullptr;
        }
        std::optional<std::size_t> first;
        // For "com.foo.bar" this looks up "com." and "com.foo.". List order decides, not prefix
        // length: "com.*" at index 0 beats "com.foo.*" at index 3.
        for (std::size_t dot = bundleIdentifier.find('.'); dot != std::string_view::npos;
             dot = bundleIdentifier.find('.', dot + 1)) {
            auto found = byPrefix_.find(bundleIdentifier.substr(0, dot + 1));
            if (found != byPrefix_.end() && (!first || found->second < *first)) {
                first = found->second;
            }
        }
        return first ? &(*rules_)[*first] : nullptr;
    }

private:
    std::unordered_map<std::string_view, std::size_t> byPrefix_;
    const std::vector<AppRule>* rules_;
};

std::optional<RizuAction> ruledAction(const AppRule& rule, const RunningAppState& app,
                                      Duration unused) {
    // Exactly reaching the limit is enough: a rule of 5 minutes is due at 300 seconds. The negated
    // form also makes a NaN time count as not due, which a plain "<" would let through.
    if (!(unused >= rule.idleLimit())) {
        return std::nullopt;
    }
    switch (rule.action) {
    case AppRule::Action::hide:
        // Without this check a hidden app past its limit would be returned again on every call.
        if (app.isHidden) {
            return std::nullopt;
        }
        return RizuAction::hide(app.bundleIdentifier);
    // Being hidden does not spare an app from quitting, so isHidden is not looked at.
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
    // Held back under the same conditions as a real hide, so a preview names the apps that hide
    // mode would act on.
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
    return plan(rules, otherApps, apps, now, isEnabled, pausedUntil, ownBundleIdentifier).actions;
}

Plan plan(const std::vector<AppRule>& rules, const OtherAppsRule& otherApps,
          const std::vector<RunningAppState>& apps, Instant now, bool isEnabled,
          std::optional<Instant> pausedUntil,
          const std::optional<std::string>& ownBundleIdentifier) {
    Plan result;
    if (!isEnabled || apps.empty()) {
        return result;
    }
    if (Pause::isPaused(pausedUntil, now)) {
        // Whatever is due then waits for the pause's end.
        result.nothingDueBefore = pausedUntil;
        return result;
    }

    // try_emplace keeps the first rule of each bundle identifier.
    std::unordered_map<std::string_view, const AppRule*> exact;
    exact.reserve(rules.size());
    for (const AppRule& rule : rules) {
        exact.try_emplace(rule.bundleIdentifier, &rule);
    }
    const WildcardIndex wildcards(rules);

    std::unordered_set<std::string_view> front;
    for (const RunningAppState& app : apps) {
        if (app.isActive) {
            front.insert(app.bundleIdentifier);
        }
    }

    // The first row of an identifier decides. Few rows are due at a tick, and only a due one
    // asks which row came first, so most ticks index nothing.
    std::unordered_map<std::string_view, std::size_t> firstRows;
    for (std::size_t row = 0; row < apps.size(); ++row) {
        const RunningAppState& app = apps[row];
        if (ownBundleIdentifier && *ownBundleIdentifier == app.bundleIdentifier) {
            continue;
        }
        if (!front.empty() && front.contains(app.bundleIdentifier)) {
            continue;
        }
        const AppRule* governing = nullptr;
        if (auto found = exact.find(app.bundleIdentifier); found != exact.end()) {
            governing = found->second;
        } else {
            governing = wildcards.find(app.bundleIdentifier);
        }
        const Duration limit = governing ? governing->idleLimit() : otherApps.idleLimit();
        const Duration unused = now - app.idleSince;
        if (!(unused >= limit)) {
            // Not yet due; a rule that never acts, or a hide of a hidden app, never will be.
            const bool mayAct =
                governing ? governing->action != AppRule::Action::never &&
                                !(app.isHidden && governing->action == AppRule::Action::hide)
                          : otherApps.mode != OtherAppsRule::Mode::leaveAlone &&
                                !(app.isHidden && otherApps.mode != OtherAppsRule::Mode::quit);
            const Instant due = app.idleSince + limit;
            // A limit that is not a number is never reached.
            if (mayAct && due == due &&
                (!result.nothingDueBefore || due < *result.nothingDueBefore)) {
                result.nothingDueBefore = due;
            }
            continue;
        }
        if (firstRows.empty()) {
            firstRows.reserve(apps.size());
            for (std::size_t earlier = 0; earlier < apps.size(); ++earlier) {
                firstRows.try_emplace(apps[earlier].bundleIdentifier, earlier);
            }
        }
        if (firstRows.at(app.bundleIdentifier) != row) {
            continue;
        }
        std::optional<RizuAction> action = governing ? ruledAction(*governing, app, unused)
                                                     : unruledAction(otherApps, app, unused);
        if (action) {
            result.actions.push_back(std::move(*action));
        }
    }
    if (!result.actions.empty()) {
        result.nothingDueBefore = now;
    }
    return result;
}

} // namespace lullwick::IdlePlanner
