// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/apps/RuleDrafts.h"
#include "ui/apps/RulesText.h"

#include <QTest>

using namespace lullwick;

using Action = AppRule::Action;
using Mode = OtherAppsRule::Mode;

// Checks the texts of the rules page and the helpers that decide which running apps it lists and
// which minutes it shows. The caption and explanation tests are tables whose rows combine an app's
// rule or a number of rules with the mode for other apps. The draft tests call RuleDrafts directly
// with small lists of rules and compare identifiers in order. Nothing is shared between tests, so
// each can be read and changed alone.
Q_DECLARE_METATYPE(AppRule::Action)
Q_DECLARE_METATYPE(OtherAppsRule::Mode)

namespace {

// The identifier doubles as the display name. Five minutes is the default, which the tests on
// identifiers and counts ignore.
AppRule rule(const char* id, Action action, std::int64_t minutes = 5) {
    return AppRule(id, id, action, minutes);
}

// Rules of one action all share an identifier, so three "never" rules are duplicates. The expected
// texts still say "3 apps", which means the explanation counts rules and does not merge equal
// identifiers.
std::vector<AppRule> rulesWith(int neverCount, int hideCount, int quitCount) {
    std::vector<AppRule> rules;
    for (int i = 0; i < neverCount; ++i) {
        rules.push_back(rule("never", Action::never));
    }
    for (int i = 0; i < hideCount; ++i) {
        rules.push_back(rule("hide", Action::hide));
    }
    for (int i = 0; i < quitCount; ++i) {
        rules.push_back(rule("quit", Action::quit));
    }
    return rules;
}

// Reduces rules to their identifiers in the same order, so a comparison also checks the order of
// the result.
std::vector<std::string> identifiers(const std::vector<AppRule>& rules) {
    std::vector<std::string> result;
    for (const AppRule& r : rules) {
        result.push_back(r.bundleIdentifier);
    }
    return result;
}

} // namespace

class RulesTextTest : public QObject {
    Q_OBJECT
private slots:
    void captionFollowsEffectAndMode_data() {
        QTest::addColumn<Action>("action");
        // The minutes are streamed with the LL suffix because the column type must match exactly
        // and qint64 is long long.
        QTest::addColumn<qint64>("minutes");
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<qint64>("otherMinutes");
        QTest::addColumn<QString>("caption");

        // With other apps left alone, a hide or quit rule needs no explanation, so its caption is
        // empty. The next row shows that differing minutes do not change this.
        QTest::newRow("hide under leave alone tidies")
            << Action::hide << 10LL << Mode::leaveAlone << 10LL << QString();
        QTest::newRow("quit under leave alone tidies")
            << Action::quit << 3LL << Mode::leaveAlone << 10LL << QString();
        // A never rule only matters against a rule for other apps. Its caption therefore depends
        // on the mode alone, and its minutes are not mentioned in any of these rows.
        QTest::newRow("never under leave alone") << Action::never << 5LL << Mode::leaveAlone << 5LL
                                                 << "No effect: other apps are left alone";
        QTest::newRow("never under preview")
            << Action::never << 5LL << Mode::preview << 5LL << "Left out of the preview";
        QTest::newRow("never under hide")
            << Action::never << 5LL << Mode::hide << 5LL << "Not hidden by the rule for other apps";
        QTest::newRow("never under quit")
            << Action::never << 5LL << Mode::quit << 5LL << "Not quit by the rule for other apps";
        // In preview an own rule is described the same way for hide and quit, even when its
        // minutes equal those of the preview.
        QTest::newRow("quit under preview")
            << Action::quit << 10LL << Mode::preview << 10LL << "Own rule, not in the preview";
        QTest::newRow("hide under preview")
            << Action::hide << 10LL << Mode::preview << 10LL << "Own rule, not in the preview";
        // "Same as all other apps" needs both the action and the minutes to match.
        QTest::newRow("hide same as hide")
            << Action::hide << 10LL << Mode::hide << 10LL << "Same as all other apps";
        // One minute of difference is enough to make it an own rule, in either direction. The
        // number in the caption belongs to the other apps, so 11 against 10 says 10.
        QTest::newRow("hide at 11 against hide at 10")
            << Action::hide << 11LL << Mode::hide << 10LL
            << "Own rule, instead of hidden after 10 min";
        QTest::newRow("hide at 10 against hide at 11")
            << Action::hide << 10LL << Mode::hide << 11LL
            << "Own rule, instead of hidden after 11 min";
        // Here the minutes match and the action differs, so the caption names what would have
        // happened otherwise: hidden after 10 min.
        QTest::newRow("quit against hide") << Action::quit << 10LL << Mode::hide << 10LL
                                           << "Own rule, instead of hidden after 10 min";
        QTest::newRow("quit same as quit")
            << Action::quit << 120LL << Mode::quit << 120LL << "Same as all other apps";
        QTest::newRow("hide against quit") << Action::hide << 120LL << Mode::quit << 120LL
                                           << "Own rule, instead of quit after 120 min";
        // Long times stay in minutes: 720 is not turned into 12 hours.
        QTest::newRow("quit at 30 against quit at 720")
            << Action::quit << 30LL << Mode::quit << 720LL
            << "Own rule, instead of quit after 720 min";
    }
    void captionFollowsEffectAndMode() {
        QFETCH(Action, action);
        QFETCH(qint64, minutes);
        QFETCH(Mode, mode);
        QFETCH(qint64, otherMinutes);
        QFETCH(QString, caption);
        QCOMPARE(
            RulesText::ruleCaption(rule("app", action, minutes), OtherAppsRule(mode, otherMinutes)),
            caption);
    }

    void explanationCountsRules_data() {
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<int>("neverCount");
        QTest::addColumn<int>("hideCount");
        QTest::addColumn<int>("quitCount");
        QTest::addColumn<QString>("explanation");

        QTest::newRow("leave alone, no rules")
            << Mode::leaveAlone << 0 << 0 << 0 << "Only apps above set to Hide or Quit are tidied.";
        // Hide and quit rules are not counted under leave alone, because the sentence already says
        // that they are the ones tidied.
        QTest::newRow("leave alone, hide rules only")
            << Mode::leaveAlone << 0 << 2 << 1 << "Only apps above set to Hide or Quit are tidied.";
        // Only never rules add a sentence in this mode, with "has" for one app and "have" for
        // several.
        QTest::newRow("leave alone, one never")
            << Mode::leaveAlone << 1 << 0 << 0
            << "Only apps above set to Hide or Quit are tidied. 1 app set to Never has no effect "
               "until you choose Preview, Hide or Quit.";
        QTest::newRow("leave alone, three never")
            << Mode::leaveAlone << 3 << 1 << 0
            << "Only apps above set to Hide or Quit are tidied. 3 apps set to Never have no "
               "effect until you choose Preview, Hide or Quit.";
        // The trailing space is expected: the sentence ends with it so that the counts can follow,
        // and without rules there is nothing after it.
        QTest::newRow("hide, no rules") << Mode::hide << 0 << 0 << 0 << "Other apps are hidden. ";
        // Never rules come first, then hide and quit rules, joined by a semicolon. A part whose
        // count is zero is dropped along with the semicolon, as in the next row.
        QTest::newRow("hide, two never and one hide")
            << Mode::hide << 2 << 1 << 0
            << "Other apps are hidden. 2 apps set to Never are left out; 1 app with Hide or Quit "
               "follows its own rule.";
        QTest::newRow("hide, one never")
            << Mode::hide << 1 << 0 << 0
            << "Other apps are hidden. 1 app set to Never is left out.";
        // Hide and quit are added together, so one of each gives "2 apps" and the plural "follow
        // their own rule".
        QTest::newRow("preview, hide and quit rules")
            << Mode::preview << 0 << 1 << 1
            << "Nothing is hidden yet: the Log shows which apps would have been. 2 apps with Hide "
               "or Quit follow their own rule.";
        QTest::newRow("quit, one of each")
            << Mode::quit << 1 << 0 << 1
            << "Other apps are asked to quit, also when hidden; unsaved work can still be saved. 1 "
               "app set to Never is left out; 1 app with Hide or Quit follows its own rule.";
    }
    void explanationCountsRules() {
        QFETCH(Mode, mode);
        QFETCH(int, neverCount);
        QFETCH(int, hideCount);
        QFETCH(int, quitCount);
        // Compared exactly, including spaces and punctuation at the joins between sentences.
        QFETCH(QString, explanation);
        QCOMPARE(RulesText::otherAppsExplanation(OtherAppsRule(mode, 10),
                                                 rulesWith(neverCount, hideCount, quitCount)),
                 explanation);
    }

    // With both counts zero the clause is empty, which is why the text for "hide, no rules" ends
    // right after its first sentence.
    void countsClauseIsEmptyWithoutRules() { QCOMPARE(RulesText::ruleCountsClause(0, 0), ""); }

    // Of the three running apps only org.gnome.Nautilus has a rule with the very same identifier,
    // so it alone is dropped. The others keep the order in which they were running.
    void runningAppsWithoutRuleIgnoresWildcards() {
        const std::vector<AppRule> running{rule("com.jetbrains.clion", Action::hide),
                                           rule("org.gnome.Nautilus", Action::hide),
                                           rule("xterm", Action::hide)};
        const std::vector<AppRule> rules{rule("com.jetbrains.*", Action::never),
                                         rule("org.gnome.Nautilus", Action::never),
                                         rule("XTerm", Action::never)};
        // Comparison is exact: a wildcard and a rule differing only in case leave the draft.
        const std::vector<std::string> expected{"com.jetbrains.clion", "xterm"};
        QCOMPARE(identifiers(RuleDrafts::runningAppsWithoutRule(running, rules)), expected);
    }

    // Unlike runningAppsWithoutRule, this list does respect wildcards: com.jetbrains.* covers the
    // running com.jetbrains.clion and removes it. Nautilus goes because of its exact rule.
    void listedAppsLeaveOutWildcardsButKeepAddedHere() {
        const std::vector<AppRule> running{
            rule("com.jetbrains.clion", Action::hide), rule("firefox-esr", Action::hide),
            rule("org.gnome.Nautilus", Action::hide), rule("xterm", Action::hide)};
        const std::vector<AppRule> rules{rule("com.jetbrains.*", Action::never),
                                         rule("org.gnome.Nautilus", Action::never),
                                         rule("firefox-esr", Action::quit)};
        // firefox-esr also has a rule, but being in this set keeps it listed, so giving an app a
        // rule does not make its row vanish.
        const std::set<std::string> addedHere{"firefox-esr"};
        const std::vector<AppRule> listed = RuleDrafts::listedApps(running, rules, addedHere);
        const std::vector<std::string> expected{"firefox-esr", "xterm"};
        QCOMPARE(identifiers(listed), expected);
        // Two apps are listed, and firefox-esr is in addedHere and not counted, which leaves xterm
        // as the one without a rule.
        QCOMPARE(RuleDrafts::unruledCount(listed, addedHere), 1);
    }

    // The first value found wins: the app's own rule, then the draft, then the minutes for other
    // apps, then the minutes the app came with.
    void shownMinutesPrefersOwnRuleThenDraft() {
        const AppRule app = rule("xterm", Action::hide, 5);
        const OtherAppsRule leaveAlone(Mode::leaveAlone, 30);
        const OtherAppsRule hide(Mode::hide, 30);
        // The mode for other apps is leave alone, so its 30 minutes do not apply and the app's own
        // 5 are shown. With hide in the next line the same call gives 30.
        QCOMPARE(RuleDrafts::shownMinutes(app, std::nullopt, std::nullopt, leaveAlone), 5);
        QCOMPARE(RuleDrafts::shownMinutes(app, std::nullopt, std::nullopt, hide), 30);
        QCOMPARE(RuleDrafts::shownMinutes(app, std::nullopt, 7, hide), 7);
        // Both a rule and a draft are present here. The rule's 12 beats the draft's 7, so a
        // leftover draft cannot mask a saved rule.
        QCOMPARE(RuleDrafts::shownMinutes(app, rule("xterm", Action::quit, 12), 7, hide), 12);
    }
};

// Only strings and lists are compared, so a QCoreApplication without a display is enough.
QTEST_GUILESS_MAIN(RulesTextTest)
#include "test_RulesText.moc"
