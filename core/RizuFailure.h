// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace lullwick {

/// Why an action on an app did not work.
enum class RizuFailure {
    /// The user switched back to the app: it was in front when the program looked.
    cameToFront,
    /// The app was asked to hide and stayed visible.
    didNotHide,
    /// The system refused the quit request.
    refused,
    /// The app was asked to quit and was still running when the program looked.
    stillRunning,
};

constexpr std::array<RizuFailure, 4> allRizuFailures{RizuFailure::cameToFront,
                                                     RizuFailure::didNotHide, RizuFailure::refused,
                                                     RizuFailure::stillRunning};

/// The stored text of a failure: its case name.
std::string_view rawValue(RizuFailure failure);
/// The failure whose stored text is `raw`, or none when `raw` is not one.
std::optional<RizuFailure> rizuFailureFromRawValue(std::string_view raw);

} // namespace lullwick
