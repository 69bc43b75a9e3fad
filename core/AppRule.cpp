// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppRule.h"

#include <utility>

namespace lullwick {

// Clamps a rule's minutes as it is built, converts actions to and from their stored text, and
// matches wildcard identifiers. Reading an action searches the texts that rawValue writes, so the
// two directions cannot drift apart.
AppRule::AppRule(std::string bundleIdentifier, std::string name, Action action,
                 std::int64_t minutes)
    : bundleIdentifier(std::move(bundleIdentifier)), name(std::move(name)), action(action),
      minutes(clampMinutes(minutes)) {}

std::string_view AppRule::rawValue(Action action) {
    switch (action) {
    case Action::hide:
        return "hide";
    case Action::quit:
        return "quit";
    case Action::never:
        return "never";
    }
    return {};
}

std::optional<AppRule::Action> AppRule::actionFromRawValue(std::string_view raw) {
    for (Action action : allActions) {
        if (rawValue(action) == raw) {
            return action;
        }
    }
    return std::nullopt;
}

bool AppRule::isWildcard() const {
    return std::string_view(bundleIdentifier).ends_with(".*");
}

bool AppRule::wildcardCovers(std::string_view identifier) const {
    if (!isWildcard()) {
        return false;
    }
    std::string_view prefix(bundleIdentifier);
    // Only the star goes: "com.foo.*" leaves "com.foo.", which covers "com.foo.bar" but neither
    // "com.foo" nor "com.foobar".
    prefix.remove_suffix(1);
    return identifier.starts_with(prefix);
}

} // namespace lullwick
