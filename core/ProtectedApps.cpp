// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProtectedApps.h"

#include <string_view>
#include <unordered_set>

namespace lullwick::ProtectedApps {

namespace {

// Holds the built-in lists of protected apps and categories and merges default rules into a user's
// list. Each table of entries becomes `never` rules through neverRules, once, in a function-local
// static, so later calls return a reference to the same list. isProtectedKind works on categories
// alone and does not consult the rule lists, while addingInstalledDefaults works on whichever two
// lists it is given.
struct Entry {
    const char* bundleIdentifier;
    const char* name;
};

// N is deduced from the braced list at the call, so a row can be added without keeping a count.
template <std::size_t N> std::vector<AppRule> neverRules(const Entry (&entries)[N]) {
    std::vector<AppRule> rules;
    rules.reserve(N);
    for (const Entry& entry : entries) {
        rules.emplace_back(entry.bundleIdentifier, entry.name, AppRule::Action::never, 5);
    }
    return rules;
}

} // namespace

const std::vector<AppRule>& defaultRules() {
    // The language makes this initialisation run once even when threads call together, and the
    // list lives until the program ends.
    static const std::vector<AppRule> rules = neverRules({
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
    });
    return rules;
}

const std::vector<AppRule>& linuxDefaultRules() {
    // Some apps have a row for each ID, such as "thunar" and "org.xfce.Thunar", since
    // addingInstalledDefaults compares identifiers whole and would not see them as one app.
    static const std::vector<AppRule> rules = neverRules({
        // File managers.
        {"org.gnome.Nautilus", "Files"},
        {"org.kde.dolphin", "Dolphin"},
        {"thunar", "Thunar"},
        {"org.xfce.Thunar", "Thunar"},
        {"nemo", "Nemo"},
        {"pcmanfm", "PCManFM"},
        // Terminals.
        {"org.gnome.Terminal", "Terminal"},
        {"org.gnome.Console", "Console"},
        {"org.gnome.Ptyxis", "Ptyxis"},
        {"org.kde.konsole", "Konsole"},
        {"xfce4-terminal", "Xfce Terminal"},
        {"debian-xterm", "XTerm"},
        {"kitty", "kitty"},
        {"Alacritty", "Alacritty"},
        {"foot", "foot"},
        {"org.wezfurlong.wezterm", "WezTerm"},
        // Developer tools.
        {"code", "Visual Studio Code"},
        {"com.visualstudio.code", "Visual Studio Code"},
        {"org.gnome.Builder", "Builder"},
        {"org.qt-project.qtcreator", "Qt Creator"},
        // Password managers.
        {"org.keepassxc.KeePassXC", "KeePassXC"},
        {"1password", "1Password"},
        {"bitwarden", "Bitwarden"},
        // Video calls.
        {"Zoom", "Zoom"},
        {"us.zoom.Zoom", "Zoom"},
        // Screen sharing and remote desktops.
        {"org.remmina.Remmina", "Remmina"},
        {"org.gnome.Connections", "Connections"},
        {"org.kde.krdc", "KRDC"},
    });
    return rules;
}

const std::vector<std::string_view>& protectedCategories() {
    static const std::vector<std::string_view> categories{"FileManager", "TerminalEmulator", "IDE",
                                                          "VideoConference", "RemoteAccess"};
    return categories;
}

bool isProtectedKind(const std::vector<std::string>& categories) {
    const std::vector<std::string_view>& kinds = protectedCategories();
    for (const std::string& category : categories) {
        for (const std::string_view kind : kinds) {
            // Compared exactly, case included. One match is enough: "Utility" with
            // "TerminalEmulator" is protected, and an empty list is not.
            if (category == kind) {
                return true;
            }
        }
    }
    return false;
}

std::vector<AppRule> addingInstalledDefaults(const std::vector<AppRule>& defaults,
                                             const std::vector<AppRule>& to) {
    std::unordered_set<std::string_view> present;
    present.reserve(to.size() + defaults.size());
    for (const AppRule& rule : to) {
        // The views point into `to` and `defaults`, which stay unchanged during the call. Views
        // into result could dangle when push_back moves its rules.
        present.insert(rule.bundleIdentifier);
    }
    std::vector<AppRule> result = to;
    for (const AppRule& rule : defaults) {
        // The insert tests and records in one step: A in `to` with defaults A, B, B gives A, B. A
        // pattern such as "com.jetbrains.*" is compared as plain text here, so a rule for one
        // matching app does not keep it out.
        if (present.insert(rule.bundleIdentifier).second) {
            result.push_back(rule);
        }
    }
    return result;
}

} // namespace lullwick::ProtectedApps
