// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HashCombine.h"

#include <functional>
#include <string>
#include <utility>

namespace lullwick {

/// A due action on one app, as the planner returns it.
struct RizuAction {
    enum class Kind {
        /// Ask every running instance of the app to hide.
        hide,
        /// Ask every running instance of the app to quit.
        quit,
        /// Change nothing; record that the app would have been hidden.
        previewHide,
    };

    Kind kind;
    std::string bundleIdentifier;
    /// A quit ahead of the app's minutes because memory is short.
    bool soonerForMemory = false;

    static RizuAction hide(std::string bundleIdentifier) {
        return {Kind::hide, std::move(bundleIdentifier)};
    }
    static RizuAction quit(std::string bundleIdentifier) {
        return {Kind::quit, std::move(bundleIdentifier)};
    }
    static RizuAction quitSoonerForMemory(std::string bundleIdentifier) {
        return {Kind::quit, std::move(bundleIdentifier), true};
    }
    static RizuAction previewHide(std::string bundleIdentifier) {
        return {Kind::previewHide, std::move(bundleIdentifier)};
    }

    friend bool operator==(const RizuAction&, const RizuAction&) = default;
};

} // namespace lullwick

template <> struct std::hash<lullwick::RizuAction> {
    std::size_t operator()(const lullwick::RizuAction& action) const noexcept {
        const std::size_t seed = lullwick::hashing::combine(
            std::hash<lullwick::RizuAction::Kind>{}(action.kind), action.bundleIdentifier);
        return lullwick::hashing::combine(seed, action.soonerForMemory);
    }
};
