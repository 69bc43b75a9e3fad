#include "ui/apps/RulesText.h"

#include "core/RuleEffect.h"

#include <QStringList>

namespace lullwick::RulesText {

namespace {

using Mode = OtherAppsRule::Mode;

QString apps(std::int64_t count) {
    return count == 1 ? QStringLiteral("app") : QStringLiteral("apps");
}

} // namespace

QString ruleCaption(const AppRule& rule, const OtherAppsRule& otherApps) {
    const QString minutes = QString::number(otherApps.minutes());
    switch (RuleEffect(rule, otherApps)) {
    case RuleEffect::tidies:
        return {};
    case RuleEffect::overridesOtherApps:
        if (otherApps.mode == Mode::quit) {
            return QStringLiteral("Own rule, instead of quit after %1 min").arg(minutes);
        }
        if (otherApps.mode == Mode::preview) {
            return QStringLiteral("Own rule, not in the preview");
        }
        return QStringLiteral("Own rule, instead of hidden after %1 min").arg(minutes);
    case RuleEffect::sameAsOtherApps:
        return QStringLiteral("Same as all other apps");
    case RuleEffect::keepsOut:
        if (otherApps.mode == Mode::quit) {
            return QStringLiteral("Not quit by the rule for other apps");
        }
        if (otherApps.mode == Mode::preview) {
            return QStringLiteral("Left out of the preview");
        }
        return QStringLiteral("Not hidden by the rule for other apps");
    case RuleEffect::none:
        return QStringLiteral("No effect: other apps are left alone");
    }
    return {};
}

QString otherAppsExplanation(const OtherAppsRule& otherApps, const std::vector<AppRule>& rules) {
    std::int64_t neverCount = 0;
    for (const AppRule& rule : rules) {
        if (rule.action == AppRule::Action::never) {
            ++neverCount;
        }
    }
    const auto tidyingCount = static_cast<std::int64_t>(rules.size()) - neverCount;
    switch (otherApps.mode) {
    case Mode::leaveAlone: {
        QString text = QStringLiteral("Only apps above set to Hide or Quit are tidied.");
        if (neverCount >= 1) {
            text += QStringLiteral(" %1 %2 set to Never %3 no effect until you choose Preview, "
                                   "Hide or Quit.")
                        .arg(QString::number(neverCount), apps(neverCount),
                             neverCount == 1 ? QStringLiteral("has") : QStringLiteral("have"));
        }
        return text;
    }
    case Mode::preview:
        return QStringLiteral("Nothing is hidden yet: the Log shows which apps would have been. ") +
               ruleCountsClause(neverCount, tidyingCount);
    case Mode::hide:
        return QStringLiteral("Other apps are hidden. ") +
               ruleCountsClause(neverCount, tidyingCount);
    case Mode::quit:
        return QStringLiteral("Other apps are asked to quit, also when hidden; unsaved work can "
                              "still be saved. ") +
               ruleCountsClause(neverCount, tidyingCount);
    }
    return {};
}

QString ruleCountsClause(std::int64_t neverCount, std::int64_t tidyingCount) {
    QStringList parts;
    if (neverCount >= 1) {
        parts << QStringLiteral("%1 %2 set to Never %3 left out")
                     .arg(QString::number(neverCount), apps(neverCount),
                          neverCount == 1 ? QStringLiteral("is") : QStringLiteral("are"));
    }
    if (tidyingCount >= 1) {
        parts << QStringLiteral("%1 %2 with Hide or Quit %3 own rule")
                     .arg(QString::number(tidyingCount), apps(tidyingCount),
                          tidyingCount == 1 ? QStringLiteral("follows its")
                                            : QStringLiteral("follow their"));
    }
    if (parts.isEmpty()) {
        return {};
    }
    return parts.join(QStringLiteral("; ")) + QLatin1Char('.');
}

} // namespace lullwick::RulesText
