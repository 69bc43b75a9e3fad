// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HashCombine.h"
#include "Instant.h"

#include <functional>
#include <string>

namespace lullwick {

/// One running app at one instant, as the planner judges it. Two rows may share a bundle
/// identifier when an app runs more than once.
struct RunningAppState {
    std::string bundleIdentifier;
    /// The app is the front app.
    bool isActive = false;
    bool isHidden = false;
    /// Since when the app counts as unused.
    Instant idleSince;

    friend bool operator==(const RunningAppState&, const RunningAppState&) = default;
};

} // namespace lullwick

template <> struct std::hash<lullwick::RunningAppState> {
    std::size_t operator()(const lullwick::RunningAppState& state) const noexcept {
        using lullwick::hashing::combine;
        std::size_t seed = std::hash<std::string>{}(state.bundleIdentifier);
        seed = combine(seed, state.isActive);
        seed = combine(seed, state.isHidden);
        return combine(seed, state.idleSince.secondsSinceReference);
    }
};
