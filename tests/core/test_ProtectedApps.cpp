// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ProtectedApps.h"

#include <gtest/gtest.h>
#include <unordered_set>

namespace lullwick {
namespace {

using Action = AppRule::Action;
using Rules = std::vector<AppRule>;

// Builds a rule whose name follows from its identifier. The defaults of never and 5 minutes let
// the tables below spell out action and minutes only where a rule must differ from a default one.
AppRule rule(const char* identifier, Action action = Action::never, std::int64_t minutes = 5) {
    return AppRule(identifier, std::string("Name of ") + identifier, action, minutes);
}

TEST(ProtectedApps, DefaultRulesAreTheSeventeenInOrder) {
    const std::pair<const char*, const char*> expected[] = {
        {"com.apple.finder", "Finder"},
        {"com.apple.Terminal", "Terminal"},
        {"com.googlecode.iterm2", "iTerm2"},
        {"com.mitchellh.ghostty", "Ghostty"},
        {"dev.warp.Warp-Stable", "Warp"},
        {"com.apple.dt.Xcode", "Xcode"},
        {"com.apple.iphonesimulator", "Simulator"},
        {"com.microsoft.VSCode", "Visual Studio Code"},
        {"com.jetbrains.*", "JetBrains apps"},
        {"com.apple.Passwords", "Passwords"},
        {"com.1password.1password", "1Password"},
        {"com.agilebits.onepassword7", "1Password 7"},
        {"com.bitwarden.desktop", "Bitwarden"},
        {"com.apple.FaceTime", "FaceTime"},
        {"us.zoom.xos", "Zoom"},
        {"com.microsoft.teams2", "Microsoft Teams"},
        {"com.apple.ScreenSharing", "Screen Sharing"},
    };
    const Rules& rules = ProtectedApps::defaultRules();
    // Stops the test on a length mismatch, since the loop reads expected at the same index as
    // rules.
    ASSERT_EQ(rules.size(), std::size(expected));
    for (std::size_t i = 0; i < rules.size(); ++i) {
        SCOPED_TRACE(i);
        // Compares whole rules, so a changed name, action or minute count fails just as a changed
        // identifier or order does.
        EXPECT_EQ(rules[i], AppRule(expected[i].first, expected[i].second, Action::never, 5));
    }
    // Comparing addresses checks that a second call hands back the same list object and not a
    // fresh copy.
    EXPECT_EQ(&ProtectedApps::defaultRules(), &rules);
}

TEST(ProtectedApps, LinuxDefaultsAreNeverRulesOfFiveMinutesWithDistinctIds) {
    const Rules& rules = ProtectedApps::linuxDefaultRules();
    std::unordered_set<std::string> ids;
    for (const AppRule& rule : rules) {
        SCOPED_TRACE(rule.bundleIdentifier);
        EXPECT_EQ(rule.action, Action::never);
        EXPECT_EQ(rule.minutes, 5);
        EXPECT_FALSE(rule.name.empty());
        // insert reports false in second when the identifier is already in the set, which is how a
        // duplicate is caught.
        EXPECT_TRUE(ids.insert(rule.bundleIdentifier).second);
    }
    // Checks for these identifiers without fixing the length or order of the list, so further
    // Linux defaults can be added without touching this test.
    for (const char* id :
         {"org.gnome.Nautilus", "org.kde.dolphin", "thunar", "org.gnome.Terminal",
          "org.gnome.Console", "org.kde.konsole", "debian-xterm", "kitty", "Alacritty", "foot",
          "code", "com.visualstudio.code", "org.keepassxc.KeePassXC", "1password", "bitwarden",
          "Zoom", "us.zoom.Zoom", "org.remmina.Remmina"}) {
        EXPECT_TRUE(ids.contains(id)) << id;
    }
}

TEST(ProtectedApps, AddingDefaultsKeepsTheListAndAppendsOnlyNewIdentifiers) {
    struct Case {
        const char* what;
        Rules defaults;
        Rules current;
        Rules expected;
    };
    // Matching goes by identifier alone: in the first case b keeps quit and 9 minutes although the
    // default b says never and 5. In the second, the first default a is appended and the later a
    // with hide and 30 is dropped, because a is in the result by then. Duplicates the user's list
    // already holds are left in place, as the two a rules before x show.
    const Case cases[] = {
        {"all present",
         {rule("a"), rule("b")},
         {rule("b", Action::quit, 9), rule("a")},
         {rule("b", Action::quit, 9), rule("a")}},
        {"empty list, duplicate defaults",
         {rule("a"), rule("b"), rule("a", Action::hide, 30)},
         {},
         {rule("a"), rule("b")}},
        {"some new, in the defaults' order",
         {rule("c"), rule("a"), rule("d")},
         {rule("a", Action::hide, 10)},
         {rule("a", Action::hide, 10), rule("c"), rule("d")}},
        {"duplicates already in the list stay",
         {rule("x")},
         {rule("a"), rule("a", Action::quit, 3)},
         {rule("a"), rule("a", Action::quit, 3), rule("x")}},
        {"no defaults", {}, {rule("a")}, {rule("a")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Works on separate copies so that the last two checks can compare them with the untouched
        // table row and notice a call that altered its inputs.
        const Rules defaults = c.defaults;
        const Rules current = c.current;
        EXPECT_EQ(ProtectedApps::addingInstalledDefaults(defaults, current), c.expected);
        EXPECT_EQ(defaults, c.defaults);
        EXPECT_EQ(current, c.current);
    }
}

} // namespace
} // namespace lullwick
