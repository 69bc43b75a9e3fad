// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/running/RunningText.h"

#include <QCoreApplication>
#include <cmath>
#include <cstdint>

namespace lullwick::RunningText {

namespace {

using Mode = OtherAppsRule::Mode;

// Turns the state of a running app into the translated sentences shown for it. appStatus joins the
// time unused to nextStepText, which tells what the rule for other apps does next;
// ownRuleCountdown does the like for an app's own rule and falls back on ownRuleCaption when there
// is nothing to count. Time gone by is rounded down and time still to come is rounded up, both
// through durationText. Nothing is kept between calls.
QString number(std::int64_t value) {
    return QString::number(value);
}

} // namespace

// Rounds to whole minutes first and splits into hours after, so a text never reads "60 min": 3599
// seconds rounded up are 60 minutes and give "1 h", rounded down 59 and give "59 min".
QString durationText(Duration seconds, Rounding rounding) {
    const double minutes = seconds / 60.0;
    auto m = static_cast<std::int64_t>(rounding == Rounding::down ? std::floor(minutes)
                                                                  : std::ceil(minutes));
    if (m > 59) {
        const std::int64_t h = m / 60;
        const std::int64_t r = m % 60;
        if (r == 0) {
            return QCoreApplication::translate("RunningText", "%1 h").arg(number(h));
        }
        // 5430 seconds are 90.5 minutes: "1 h 30 min" rounded down, "1 h 31 min" rounded up.
        return QCoreApplication::translate("RunningText", "%1 h %2 min").arg(number(h), number(r));
    }
    // Reached by 30 seconds rounded down, and by zero or a negative span with either rounding.
    if (m < 1) {
        m = 1;
    }
    return QCoreApplication::translate("RunningText", "%1 min").arg(number(m));
}

QString runningExplanation(const OtherAppsRule& otherApps) {
    const QString m = number(otherApps.minutes());
    QString clause;
    // A clause gets its minutes here, before it is itself put in the place of %1 in the sentence
    // below.
    switch (otherApps.mode) {
    case Mode::leaveAlone:
        clause = QCoreApplication::translate("RunningText", "they are left alone.");
        break;
    case Mode::preview:
        clause = QCoreApplication::translate("RunningText",
                                             "the Log shows which would be hidden after %1 min "
                                             "unused, without hiding them.")
                     .arg(m);
        break;
    case Mode::hide:
        clause = QCoreApplication::translate("RunningText", "they are hidden after %1 min unused.")
                     .arg(m);
        break;
    case Mode::quit:
        clause = QCoreApplication::translate("RunningText",
                                             "they are asked to quit after %1 min unused.")
                     .arg(m);
        break;
    }
    return QCoreApplication::translate("RunningText",
                                       "These apps are open and have no rule of their own, so "
                                       "the rule for all other apps decides what happens: %1 "
                                       "Click Hide, Quit or Never to give an app its own rule.")
        .arg(clause);
}

// The early returns are ranked: a rule that leaves apps alone is named even while tidying is off,
// off comes before paused, and paused before hidden. What follows them can therefore count on
// active tidying and a mode other than leaveAlone.
QString nextStepText(const TidyingState& state, bool front, bool hidden, Duration unused) {
    const Mode mode = state.otherApps.mode;
    if (mode == Mode::leaveAlone) {
        return QCoreApplication::translate("RunningText", "Left alone");
    }
    if (!state.isEnabled) {
        return QCoreApplication::translate("RunningText", "Lullwick is off");
    }
    if (!state.isTidyingActive) {
        return QCoreApplication::translate("RunningText", "Lullwick is paused");
    }
    // Hiding has nothing more to do for a hidden app, but a quitting rule still does, so that one
    // goes on to its countdown.
    if (hidden && mode != Mode::quit) {
        return QCoreApplication::translate("RunningText", "Already hidden");
    }
    QString verb;
    switch (mode) {
    case Mode::preview:
        verb = QCoreApplication::translate("RunningText", "In the preview");
        break;
    case Mode::quit:
        verb = QCoreApplication::translate("RunningText", "Asked to quit");
        break;
    case Mode::hide:
    // leaveAlone has returned at the top; it is listed only to complete the switch.
    case Mode::leaveAlone:
        verb = QCoreApplication::translate("RunningText", "Hidden");
        break;
    }
    const std::int64_t m = state.otherApps.minutes();
    // The app in front gets the whole limit instead of a countdown, whatever `unused` holds.
    if (front) {
        return QCoreApplication::translate("RunningText", "%1 after %2 min unused")
            .arg(verb, number(m));
    }
    // With a limit of 10 minutes and 150 seconds unused, 450 seconds remain, which round up to "in
    // 8 min". At 600 seconds or more nothing remains and the next check is named.
    const Duration remaining = static_cast<Duration>(m) * 60.0 - unused;
    if (remaining > 0) {
        return QCoreApplication::translate("RunningText", "%1 in %2")
            .arg(verb, durationText(remaining, Rounding::up));
    }
    return QCoreApplication::translate("RunningText", "%1 at the next check").arg(verb);
}

QString appStatus(const TidyingState& state, bool front, bool hidden, Duration unused) {
    // Left negative, it would lengthen the countdown: -60 under a limit of 10 minutes would read
    // as 11 minutes to go.
    if (unused < 0) {
        unused = 0;
    }
    QString first;
    if (front) {
        first = QCoreApplication::translate("RunningText", "In front");
    } else if (unused < 60) {
        // Worded apart because durationText would call anything under a minute "1 min".
        first = QCoreApplication::translate("RunningText", "Unused less than 1 min");
    } else {
        first = QCoreApplication::translate("RunningText", "Unused for %1")
                    .arg(durationText(unused, Rounding::down));
    }
    return QCoreApplication::translate("RunningText", "%1 · %2")
        .arg(first, nextStepText(state, front, hidden, unused));
}

QString soundStatus(bool playing, bool recording) {
    if (recording) {
        return QCoreApplication::translate("RunningText", "Using the microphone");
    }
    if (playing) {
        return QCoreApplication::translate("RunningText", "Playing sound");
    }
    return {};
}

QString ownRuleCaption(AppRule::Action action) {
    switch (action) {
    case AppRule::Action::hide:
        return QCoreApplication::translate("RunningText",
                                           "Own rule: hidden · also on the Apps tab");
    case AppRule::Action::quit:
        return QCoreApplication::translate("RunningText",
                                           "Own rule: asked to quit · also on the Apps tab");
    case AppRule::Action::never:
        return QCoreApplication::translate("RunningText",
                                           "Own rule: left alone · also on the Apps tab");
    }
    // Only a value outside the enumeration gets here.
    return {};
}

QString ownRuleCountdown(AppRule::Action action, Duration remaining) {
    const QString when = remaining > 0
                             ? QCoreApplication::translate("RunningText", "in %1")
                                   .arg(durationText(remaining, Rounding::up))
                             : QCoreApplication::translate("RunningText", "at the next check");
    switch (action) {
    case AppRule::Action::hide:
        return QCoreApplication::translate("RunningText",
                                           "Own rule: hidden %1 · also on the Apps tab")
            .arg(when);
    case AppRule::Action::quit:
        return QCoreApplication::translate("RunningText",
                                           "Own rule: asked to quit %1 · also on the Apps tab")
            .arg(when);
    // A never rule does not act, so the time worked out above goes unused.
    case AppRule::Action::never:
        break;
    }
    return ownRuleCaption(action);
}

QString commandStatus() {
    return QCoreApplication::translate("RunningText", "Running a command");
}

QString awaitingAnswerStatus() {
    return QCoreApplication::translate("RunningText", "Asked to quit · waiting for its answer");
}

} // namespace lullwick::RunningText
