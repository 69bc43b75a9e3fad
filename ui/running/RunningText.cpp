#include "ui/running/RunningText.h"

#include <cmath>
#include <cstdint>

namespace lullwick::RunningText {

namespace {

using Mode = OtherAppsRule::Mode;

QString number(std::int64_t value) {
    return QString::number(value);
}

} // namespace

QString durationText(Duration seconds, Rounding rounding) {
    const double minutes = seconds / 60.0;
    auto m = static_cast<std::int64_t>(rounding == Rounding::down ? std::floor(minutes)
                                                                  : std::ceil(minutes));
    if (m > 59) {
        const std::int64_t h = m / 60;
        const std::int64_t r = m % 60;
        if (r == 0) {
            return QStringLiteral("%1 h").arg(number(h));
        }
        return QStringLiteral("%1 h %2 min").arg(number(h), number(r));
    }
    if (m < 1) {
        m = 1;
    }
    return QStringLiteral("%1 min").arg(number(m));
}

QString runningExplanation(const OtherAppsRule& otherApps) {
    const QString m = number(otherApps.minutes());
    QString clause;
    switch (otherApps.mode) {
    case Mode::leaveAlone:
        clause = QStringLiteral("they are left alone.");
        break;
    case Mode::preview:
        clause = QStringLiteral("the Log shows which would be hidden after %1 min unused, without "
                                "hiding them.")
                     .arg(m);
        break;
    case Mode::hide:
        clause = QStringLiteral("they are hidden after %1 min unused.").arg(m);
        break;
    case Mode::quit:
        clause = QStringLiteral("they are asked to quit after %1 min unused.").arg(m);
        break;
    }
    return QStringLiteral("These apps are open and have no rule of their own, so the rule for "
                          "all other apps decides what happens: ") +
           clause + QStringLiteral(" Click Hide, Quit or Never to give an app its own rule.");
}

QString nextStepText(const TidyingState& state, bool front, bool hidden, Duration unused) {
    const Mode mode = state.otherApps.mode;
    if (mode == Mode::leaveAlone) {
        return QStringLiteral("Left alone");
    }
    if (!state.isEnabled) {
        return QStringLiteral("Lullwick is off");
    }
    if (!state.isTidyingActive) {
        return QStringLiteral("Lullwick is paused");
    }
    if (hidden && mode != Mode::quit) {
        return QStringLiteral("Already hidden");
    }
    QString verb;
    switch (mode) {
    case Mode::preview:
        verb = QStringLiteral("In the preview");
        break;
    case Mode::quit:
        verb = QStringLiteral("Asked to quit");
        break;
    case Mode::hide:
    case Mode::leaveAlone:
        verb = QStringLiteral("Hidden");
        break;
    }
    const std::int64_t m = state.otherApps.minutes();
    if (front) {
        return verb + QStringLiteral(" after ") + number(m) + QStringLiteral(" min unused");
    }
    const Duration remaining = static_cast<Duration>(m) * 60.0 - unused;
    if (remaining > 0) {
        return verb + QStringLiteral(" in ") + durationText(remaining, Rounding::up);
    }
    return verb + QStringLiteral(" at the next check");
}

QString appStatus(const TidyingState& state, bool front, bool hidden, Duration unused) {
    if (unused < 0) {
        unused = 0;
    }
    QString first;
    if (front) {
        first = QStringLiteral("In front");
    } else if (unused < 60) {
        first = QStringLiteral("Unused less than 1 min");
    } else {
        first = QStringLiteral("Unused for ") + durationText(unused, Rounding::down);
    }
    return first + QStringLiteral(" · ") + nextStepText(state, front, hidden, unused);
}

QString ownRuleCaption(AppRule::Action action) {
    switch (action) {
    case AppRule::Action::hide:
        return QStringLiteral("Own rule: hidden · also on the Apps tab");
    case AppRule::Action::quit:
        return QStringLiteral("Own rule: asked to quit · also on the Apps tab");
    case AppRule::Action::never:
        return QStringLiteral("Own rule: left alone · also on the Apps tab");
    }
    return {};
}

} // namespace lullwick::RunningText
