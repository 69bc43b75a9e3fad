// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HashCombine.h"
#include "RizuFailure.h"

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>

namespace lullwick {

/// The state of one log entry: a case, and for `failed` the reason.
class RizuOutcome {
public:
    enum class Case {
        /// The action was taken; the check has not run yet.
        pending,
        hidden,
        quit,
        /// Still running at the check, but quit later within the late-quit window.
        quitAfterWaiting,
        /// The app was already gone: nothing to do or to check.
        closedMeanwhile,
        /// The check never ran because the program ended first.
        unchecked,
        /// A preview: the app would have been hidden, nothing changed.
        previewed,
        failed,
    };

    static constexpr std::array<Case, 8> allCases{
        Case::pending,         Case::hidden,    Case::quit,      Case::quitAfterWaiting,
        Case::closedMeanwhile, Case::unchecked, Case::previewed, Case::failed};

    static constexpr RizuOutcome pending() { return RizuOutcome(Case::pending); }
    static constexpr RizuOutcome hidden() { return RizuOutcome(Case::hidden); }
    static constexpr RizuOutcome quit() { return RizuOutcome(Case::quit); }
    static constexpr RizuOutcome quitAfterWaiting() { return RizuOutcome(Case::quitAfterWaiting); }
    static constexpr RizuOutcome closedMeanwhile() { return RizuOutcome(Case::closedMeanwhile); }
    static constexpr RizuOutcome unchecked() { return RizuOutcome(Case::unchecked); }
    static constexpr RizuOutcome previewed() { return RizuOutcome(Case::previewed); }
    static constexpr RizuOutcome failed(RizuFailure reason) { return RizuOutcome(reason); }

    /// The outcome of a case without payload; none for `failed`, which needs a reason.
    static constexpr std::optional<RizuOutcome> withoutPayload(Case outcomeCase) {
        if (outcomeCase == Case::failed) {
            return std::nullopt;
        }
        return RizuOutcome(outcomeCase);
    }

    constexpr Case outcomeCase() const { return case_; }
    /// The reason of a `failed` outcome; none for every other case.
    constexpr std::optional<RizuFailure> failure() const { return failure_; }

    /// True exactly for `failed`, whatever the reason.
    constexpr bool isProblem() const { return case_ == Case::failed; }

    /// The case's name, which is also its member name in the stored form.
    static std::string_view caseName(Case outcomeCase);
    /// The case named `name`, or none when `name` is not a case name.
    static std::optional<Case> caseFromName(std::string_view name);

    friend constexpr bool operator==(const RizuOutcome&, const RizuOutcome&) = default;

private:
    constexpr explicit RizuOutcome(Case outcomeCase) : case_(outcomeCase) {}
    constexpr explicit RizuOutcome(RizuFailure reason) : case_(Case::failed), failure_(reason) {}

    Case case_;
    // Present exactly when case_ is failed, so the defaulted equality compares reasons only there.
    std::optional<RizuFailure> failure_;
};

} // namespace lullwick

template <> struct std::hash<lullwick::RizuOutcome> {
    std::size_t operator()(const lullwick::RizuOutcome& outcome) const noexcept {
        std::size_t seed = std::hash<lullwick::RizuOutcome::Case>{}(outcome.outcomeCase());
        return lullwick::hashing::combine(seed, outcome.failure());
    }
};
