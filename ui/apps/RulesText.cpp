// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/apps/RulesText.h"

#include "core/RuleEffect.h"
#include "ui/widgets/CountedText.h"

#include <QCoreApplication>
#include <QStringList>

namespace lullwick::RulesText {

namespace {

using Mode = OtherAppsRule::Mode;

} // namespace

// Builds the sentences that explain how single rules and the rule for other apps relate. The
// functions keep no state: ruleCaption() words one rule's effect, while otherAppsExplanation()
// counts the rules by action, describes the mode and, except under Leave Alone, appends the clause
// from ruleCountsClause(). The minutes in a caption are those of the other apps' rule, not the
// app's own: with quit after 30, an overriding rule reads "Own rule, instead of quit after 30
// min".
QString ruleCaption(const AppRule& rule, const OtherAppsRule& otherApps) {
    const QString minutes = QString::number(otherApps.minutes());
    switch (RuleEffect(rule, otherApps)) {
    case RuleEffect::tidies:
        return {};
    case RuleEffect::overridesOtherApps:
        if (otherApps.mode == Mode::quit) {
            return QCoreApplication::translate("RulesText",
                                               "Own rule, instead of quit after %1 min")
                .arg(minutes);
        }
        if (otherApps.mode == Mode::preview) {
            return QCoreApplication::translate("RulesText", "Own rule, not in the preview");
        }
        return QCoreApplication::translate("RulesText", "Own rule, instead of hidden after %1 min")
            .arg(minutes);
    case RuleEffect::sameAsOtherApps:
        return QCoreApplication::translate("RulesText", "Same as all other apps");
    case RuleEffect::keepsOut:
        if (otherApps.mode == Mode::quit) {
            return QCoreApplication::translate("RulesText", "Not quit by the rule for other apps");
        }
        if (otherApps.mode == Mode::preview) {
            return QCoreApplication::translate("RulesText", "Left out of the preview");
        }
        return QCoreApplication::translate("RulesText", "Not hidden by the rule for other apps");
    case RuleEffect::none:
        return QCoreApplication::translate("RulesText", "No effect: other apps are left alone");
    }
    // An effect without a case above gives an empty caption, and RuleRow hides its caption label
    // for that.
    return {};
}

// Splits the rules into those set to Never and the rest, then picks the text by mode. Five rules
// of which two are Never give 2 and 3, so Hide yields "Other apps are hidden. 2 apps set to Never
// are left out; 3 apps with Hide or Quit follow their own rule."
QString otherAppsExplanation(const OtherAppsRule& otherApps, const std::vector<AppRule>& rules) {
    std::int64_t neverCount = 0;
    for (const AppRule& rule : rules) {
        if (rule.action == AppRule::Action::never) {
            ++neverCount;
        }
    }
    // Any action other than Never counts as tidying, so a new action would land in this number and
    // be described as Hide or Quit.
    const auto tidyingCount = static_cast<std::int64_t>(rules.size()) - neverCount;
    switch (otherApps.mode) {
    case Mode::leaveAlone: {
        QString text = QCoreApplication::translate(
            "RulesText", "Only apps above set to Hide or Quit are tidied.");
        // Under Leave Alone there is nothing for a Never rule to be kept out of, so those rules
        // are reported as having no effect instead of as left out. The tidying count is not needed
        // here, as the first sentence already covers those apps.
        if (neverCount >= 1) {
            text += u' ' + countedText("RulesText",
                                       QT_TRANSLATE_N_NOOP(
                                           "RulesText", "%n apps set to Never have no effect "
                                                        "until you choose Preview, Hide or Quit."),
                                       "1 app set to Never has no effect until you choose "
                                       "Preview, Hide or Quit.",
                                       neverCount);
        }
        return text;
    }
    // In this mode and the two below, the space that ends the translated sentence separates it
    // from the clause, so a translation has to keep it.
    case Mode::preview:
        return QCoreApplication::translate(
                   "RulesText",
                   "Nothing is hidden yet: the Log shows which apps would have been. ") +
               ruleCountsClause(neverCount, tidyingCount);
    case Mode::hide:
        return QCoreApplication::translate("RulesText", "Other apps are hidden. ") +
               ruleCountsClause(neverCount, tidyingCount);
    case Mode::quit:
        return QCoreApplication::translate("RulesText",
                                           "Other apps are asked to quit, also when hidden; "
                                           "unsaved work can still be saved. ") +
               ruleCountsClause(neverCount, tidyingCount);
    }
    return {};
}

// Gathers the parts first, so that the separator appears only between two of them. Counts 1 and 0
// give "1 app set to Never is left out."
QString ruleCountsClause(std::int64_t neverCount, std::int64_t tidyingCount) {
    QStringList parts;
    if (neverCount >= 1) {
        parts << countedText("RulesText",
                             QT_TRANSLATE_N_NOOP("RulesText", "%n apps set to Never are left out"),
                             "1 app set to Never is left out", neverCount);
    }
    if (tidyingCount >= 1) {
        parts << countedText(
            "RulesText",
            QT_TRANSLATE_N_NOOP("RulesText", "%n apps with Hide or Quit follow their own rule"),
            "1 app with Hide or Quit follows its own rule", tidyingCount);
    }
    // Without this return, two zero counts would leave a lone full stop.
    if (parts.isEmpty()) {
        return {};
    }
    return parts.join(QStringLiteral("; ")) + QLatin1Char('.');
}

} // namespace lullwick::RulesText
