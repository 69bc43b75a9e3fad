// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
// moc cannot parse the C++20 library headers the core pulls in, and needs none of them.
#ifndef Q_MOC_RUN
#include "core/AppRule.h"
#include "core/Instant.h"
#include "core/OtherAppsRule.h"
#endif

namespace lullwick {

/// The sentences of the Running tab. Plain text, built here rather than looked up.
namespace RunningText {

enum class Rounding { down, up };

/// A span as "{m} min", "{h} h" or "{h} h {r} min", its minutes rounded as asked; below one
/// minute it still reads "1 min".
QString durationText(Duration seconds, Rounding rounding);

/// The introduction: apps without a rule of their own, and what the rule for other apps does
/// to them.
QString runningExplanation(const OtherAppsRule& otherApps);

/// What the tidying settings mean for one app without a rule at one tick.
struct TidyingState {
    OtherAppsRule otherApps;
    bool isEnabled;
    /// Switched on, no pause in force and the rules readable, at the tick.
    bool isTidyingActive;
};

/// What happens to the app next under the rule for other apps. `unused` is in seconds.
QString nextStepText(const TidyingState& state, bool front, bool hidden, Duration unused);

/// How long the app has been unused, " · ", and `nextStepText`. A negative `unused` counts as 0.
QString appStatus(const TidyingState& state, bool front, bool hidden, Duration unused);

/// The caption of a row whose app is kept in use by sound: "Using the microphone" while it
/// records, else "Playing sound"; empty when sound keeps it in no use.
QString soundStatus(bool playing, bool recording);

/// The caption of a row whose app has a rule of its own.
QString ownRuleCaption(AppRule::Action action);

/// The same with when a hiding or quitting rule acts, `remaining` seconds from now; as
/// `ownRuleCaption` for `never`.
QString ownRuleCountdown(AppRule::Action action, Duration remaining);

/// The caption of a row whose app has a command running in a terminal of its own.
QString commandStatus();

/// The caption of a row whose app still shows its question about Lullwick's quit request.
QString awaitingAnswerStatus();

} // namespace RunningText

} // namespace lullwick
