// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/IdlePlanner.h"
#include "core/OtherAppsRuleStoredForm.h"

#include <gtest/gtest.h>
#include <unordered_set>

namespace lullwick {
namespace {

using Action = AppRule::Action;
using Mode = OtherAppsRule::Mode;
using Rules = std::vector<AppRule>;
using Apps = std::vector<RunningAppState>;
using Actions = std::vector<RizuAction>;

// Checks which action, if any, IdlePlanner picks for each running app, given the rules, the
// setting for other apps and how long each app has been unused. Tests build rows relative to one
// fixed instant, run the planner and compare the whole action list, order included. The lookup of
// the governing rule is tested alone first and then against the plan. Later tests cover the
// instant before which a plan has nothing due, and the equality and hashing of the value types.
const Instant now{800'000'000};

// The identifier doubles as the second constructor argument, since the tests here tell rules apart
// by identifier, action and minutes.
AppRule rule(const char* identifier, Action action, std::int64_t minutes) {
    return AppRule(identifier, identifier, action, minutes);
}

// Turns an idle time into an instant: 600 gives now - 600, and a negative value puts the last use
// in the future. The flags come as hidden, then active, while RunningAppState takes active first,
// so mind the order when adding a flag.
RunningAppState app(const char* identifier, Duration unusedSeconds, bool isHidden = false,
                    bool isActive = false) {
    return RunningAppState{identifier, isActive, isHidden, now - unusedSeconds};
}

// A plan for one tick; the fields default to an enabled, unpaused tick with other apps left
// alone, so each test states only what it is about.
struct Plan {
    Rules rules;
    OtherAppsRule otherApps{Mode::leaveAlone, 5};
    Apps apps;
    bool isEnabled = true;
    std::optional<Instant> pausedUntil;
    // Left empty, no identifier is exempt as the program's own.
    std::optional<std::string> own;

    // Changes no field, so a test can alter one input and run again with the rest as it was. The
    // current time is fixed too; tests of time move the rows or the end of the pause instead.
    Actions run() const {
        return IdlePlanner::actions(rules, otherApps, apps, now, isEnabled, pausedUntil, own);
    }
};

TEST(IdlePlannerRule, ExactRuleWinsOverAWildcardWhereverItStands) {
    const Rules rules{rule("com.jetbrains.*", Action::never, 5),
                      rule("com.jetbrains.goland", Action::hide, 10),
                      rule("com.jetbrains.goland", Action::quit, 20)};
    // Two exact rules match here; the earlier one, hide after 10 minutes, is returned although a
    // wildcard stands before both.
    EXPECT_EQ(IdlePlanner::rule("com.jetbrains.goland", rules), rules[1]);
    EXPECT_EQ(IdlePlanner::rule("com.jetbrains.clion", rules), rules[0]);
    // The dot before the star belongs to the pattern, so the bare prefix without it is not
    // covered.
    EXPECT_EQ(IdlePlanner::rule("com.jetbrains", rules), std::nullopt);
    EXPECT_EQ(IdlePlanner::rule("com.other", rules), std::nullopt);
    EXPECT_EQ(IdlePlanner::rule("anything", {}), std::nullopt);
}

TEST(IdlePlannerRule, FirstCoveringWildcardInListOrderCounts) {
    const Rules rules{rule("com.example.tools.*", Action::quit, 5),
                      rule("com.example.*", Action::hide, 5)};
    EXPECT_EQ(IdlePlanner::rule("com.example.tools.x", rules), rules[0]);
    EXPECT_EQ(IdlePlanner::rule("com.example.mail", rules), rules[1]);
    // With the order swapped the broader wildcard wins, which shows that position counts and not
    // the length of the pattern.
    const Rules reversed{rules[1], rules[0]};
    EXPECT_EQ(IdlePlanner::rule("com.example.tools.x", reversed), reversed[0]);
}

TEST(IdlePlanner, DisabledOrPausedPlansNothing) {
    Plan plan;
    plan.otherApps = OtherAppsRule(Mode::quit, 1);
    plan.apps = {app("a", 1e9)};
    plan.isEnabled = false;
    EXPECT_TRUE(plan.run().empty());

    plan.isEnabled = true;
    plan.pausedUntil = now + 1;
    EXPECT_TRUE(plan.run().empty());
    // The end of a pause is exclusive: at now + 1 the plan is still held back, at now itself it
    // acts.
    plan.pausedUntil = now;
    EXPECT_EQ(plan.run(), Actions{RizuAction::quit("a")});
    plan.pausedUntil = now - 3600;
    EXPECT_EQ(plan.run(), Actions{RizuAction::quit("a")});
}

TEST(IdlePlanner, DueExactlyAtTheIdleLimit) {
    struct Case {
        const char* what;
        Duration unused;
        bool due;
    };
    const Case cases[] = {
        {"at the limit", 600, true},           {"past it", 601, true},
        {"one second short", 599, false},      {"a hair short", 599.999, false},
        {"idle since the future", -30, false}, {"just seen", 0, false},
    };
    // The limit of 10 minutes is 600 seconds and is inclusive. Each idle time runs twice, once
    // against a rule and once against the setting for other apps, so both paths must draw the line
    // at the same place. At 599.999 the app is not due, so idle time must not be rounded to whole
    // seconds.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Plan ruled;
        ruled.rules = {rule("a", Action::hide, 10)};
        ruled.apps = {app("a", c.unused)};
        EXPECT_EQ(ruled.run(), c.due ? Actions{RizuAction::hide("a")} : Actions{});

        Plan unruled;
        unruled.otherApps = OtherAppsRule(Mode::quit, 10);
        unruled.apps = {app("b", c.unused)};
        EXPECT_EQ(unruled.run(), c.due ? Actions{RizuAction::quit("b")} : Actions{});
    }
}

TEST(IdlePlanner, ActionDependsOnRuleModeAndHiddenState) {
    struct Case {
        const char* what;
        std::optional<AppRule> appRule;
        Mode mode;
        bool isHidden;
        std::optional<RizuAction::Kind> expected;
    };
    using Kind = RizuAction::Kind;
    // The idle time is 3600 seconds against limits of 5 minutes, so time is not what decides in
    // these rows. A hidden app cannot be hidden or previewed again, but it can still be quit. The
    // second row also shows that a hide rule with nothing left to do does not fall through to the
    // quit mode for other apps.
    const Case cases[] = {
        {"hide rule, visible", rule("a", Action::hide, 5), Mode::leaveAlone, false, Kind::hide},
        {"hide rule, hidden", rule("a", Action::hide, 5), Mode::quit, true, std::nullopt},
        {"quit rule, visible", rule("a", Action::quit, 5), Mode::leaveAlone, false, Kind::quit},
        {"quit rule, hidden", rule("a", Action::quit, 5), Mode::leaveAlone, true, Kind::quit},
        {"never rule against quit", rule("a", Action::never, 5), Mode::quit, false, std::nullopt},
        {"never rule against hide", rule("a", Action::never, 5), Mode::hide, false, std::nullopt},
        {"no rule, leave alone", std::nullopt, Mode::leaveAlone, false, std::nullopt},
        {"no rule, preview", std::nullopt, Mode::preview, false, Kind::previewHide},
        {"no rule, preview, hidden", std::nullopt, Mode::preview, true, std::nullopt},
        {"no rule, hide", std::nullopt, Mode::hide, false, Kind::hide},
        {"no rule, hide, hidden", std::nullopt, Mode::hide, true, std::nullopt},
        {"no rule, quit", std::nullopt, Mode::quit, false, Kind::quit},
        {"no rule, quit, hidden", std::nullopt, Mode::quit, true, Kind::quit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Plan plan;
        if (c.appRule) {
            plan.rules = {*c.appRule};
        }
        plan.otherApps = OtherAppsRule(c.mode, 5);
        plan.apps = {app("a", 3600, c.isHidden)};
        // Stays empty when the row expects no action, so a surplus action fails the comparison as
        // well as a missing one.
        Actions expected;
        if (c.expected) {
            expected.push_back(RizuAction{*c.expected, "a"});
        }
        EXPECT_EQ(plan.run(), expected);
    }
}

// Stored minutes are read as they are; in use they count as 1 to 720.
TEST(IdlePlanner, StoredMinutesOutsideTheRangeAreUsedClamped) {
    struct Case {
        const char* what;
        std::int64_t stored;
        Duration unused;
        bool due;
    };
    // A stored 0 or -5 works as 1 minute, so 60 seconds are due while 30 and 59 are not. A stored
    // 1000 works as 720 minutes, which is 43200 seconds: due at that figure and not one second
    // earlier. Without the lower bound, a limit of 0 would make an app due the moment it was seen.
    const Case cases[] = {
        {"0 minutes, just seen", 0, 0, false},
        {"0 minutes, half a minute", 0, 30, false},
        {"0 minutes, one minute", 0, 60, true},
        {"negative, idle since the future", -5, -30, false},
        {"negative, 59 seconds", -5, 59, false},
        {"1000 minutes, 12 hours", 1000, 720 * 60, true},
        {"1000 minutes, just short of 12 hours", 1000, 720 * 60 - 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Plan ruled;
        AppRule stored = rule("a", Action::hide, 5);
        // Set on the field after construction, so that the out-of-range number itself reaches the
        // planner.
        stored.minutes = c.stored;
        ruled.rules = {stored};
        ruled.apps = {app("a", c.unused)};
        EXPECT_EQ(ruled.run(), c.due ? Actions{RizuAction::hide("a")} : Actions{});

        // Builds the setting from its stored text, for example {"mode":"quit","minutes":1000}, to
        // carry the raw number in the way a saved setting would.
        const auto otherApps = StoredForm<OtherAppsRule>::decode(R"({"mode":"quit","minutes":)" +
                                                                 std::to_string(c.stored) + "}");
        // Must stop the test on failure, because the lines below dereference the result.
        ASSERT_TRUE(otherApps);
        // Shows that decoding leaves the number alone, so the clamping seen below happens in the
        // planner's use of it.
        ASSERT_EQ(otherApps->minutes(), c.stored);
        Plan unruled;
        unruled.otherApps = *otherApps;
        unruled.apps = {app("b", c.unused)};
        EXPECT_EQ(unruled.run(), c.due ? Actions{RizuAction::quit("b")} : Actions{});
    }
}

TEST(IdlePlanner, RuleMinutesApplyNotThoseOfOtherApps) {
    Plan plan;
    plan.rules = {rule("a", Action::quit, 60)};
    plan.otherApps = OtherAppsRule(Mode::quit, 1);
    // Both apps are unused for 30 minutes. That is short of the 60 in the rule for "a" but past
    // the 1 minute for other apps, so "a" must not be judged by the shorter limit.
    plan.apps = {app("a", 1800), app("b", 1800)};
    EXPECT_EQ(plan.run(), Actions{RizuAction::quit("b")});
}

TEST(IdlePlanner, FrontAppAndAllItsInstancesAreNeverTidied) {
    Plan plan;
    plan.otherApps = OtherAppsRule(Mode::quit, 1);
    // The active row for "a" comes last, after an inactive row that is long past the limit. The
    // planner therefore has to take the active rows into account before it settles on the first
    // one.
    plan.apps = {app("a", 3600), app("b", 3600), app("a", 3600, false, true)};
    EXPECT_EQ(plan.run(), Actions{RizuAction::quit("b")});
}

TEST(IdlePlanner, OwnBundleIdentifierIsNeverReturned) {
    Plan plan;
    // The program's own identifier meets both a quit rule and the quit mode, so the exemption has
    // to outrank the two of them.
    plan.rules = {rule("app.lullwick", Action::quit, 1)};
    plan.otherApps = OtherAppsRule(Mode::quit, 1);
    plan.apps = {app("app.lullwick", 1e6), app("x", 1e6)};
    plan.own = "app.lullwick";
    EXPECT_EQ(plan.run(), Actions{RizuAction::quit("x")});
    plan.own.reset();
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(plan.run(), (Actions{RizuAction::quit("app.lullwick"), RizuAction::quit("x")}));
}

TEST(IdlePlanner, FirstRowOfAnIdentifierDecides) {
    Plan plan;
    plan.rules = {rule("a", Action::hide, 5)};
    // The first row is hidden, so the hide has nothing to do; the visible second row must not
    // revive it.
    plan.apps = {app("a", 3600, true), app("a", 3600, false)};
    EXPECT_TRUE(plan.run().empty());

    plan.rules = {rule("a", Action::quit, 5)};
    // A quit applies to a hidden app as well, and two rows still give one action.
    EXPECT_EQ(plan.run(), Actions{RizuAction::quit("a")});

    // The first row's idle time decides too.
    plan.apps = {app("a", 10), app("a", 3600)};
    // The first row's 10 seconds are short of the 300 in the rule, whatever the second row says.
    EXPECT_TRUE(plan.run().empty());
}

TEST(IdlePlanner, WildcardNeverKeepsOutButAnExactRuleAfterItGoverns) {
    Plan plan;
    plan.rules = {rule("com.jetbrains.*", Action::never, 5)};
    plan.otherApps = OtherAppsRule(Mode::quit, 1);
    // The middle identifier has nothing after the dot and still counts as covered. The last one
    // lacks the dot, so it falls to the setting for other apps and is quit.
    plan.apps = {app("com.jetbrains.intellij", 1e5), app("com.jetbrains.", 1e5),
                 app("com.jetbrainsX", 1e5)};
    EXPECT_EQ(plan.run(), Actions{RizuAction::quit("com.jetbrainsX")});

    // Appended behind the wildcard on purpose: being exact is enough to win, and
    // "com.jetbrains.intellij" changes from kept to hidden while "com.jetbrains." stays kept.
    plan.rules.push_back(rule("com.jetbrains.intellij", Action::hide, 5));
    EXPECT_EQ(plan.run(), (Actions{RizuAction::hide("com.jetbrains.intellij"),
                                   RizuAction::quit("com.jetbrainsX")}));
}

TEST(IdlePlanner, ActsOnTheRuleThatTheLookupFinds) {
    // Nested and repeated wildcards, an exact rule behind them, identifiers with many dots.
    const Rules rules{
        rule("com.example.tools.*", Action::quit, 1),       rule("com.example.*", Action::hide, 1),
        rule("com.example.tools.*", Action::never, 1),      rule(".*", Action::never, 1),
        rule("com.example.tools.hammer", Action::never, 1), rule("org.*", Action::hide, 1)};
    // Chosen to sit on the edges of the patterns: a bare prefix, a prefix with only its dot, a
    // name that merely starts alike, an identifier that begins with a dot and ones several levels
    // deep.
    const char* identifiers[] = {"com.example.tools.saw",
                                 "com.example.tools.",
                                 "com.example.toolsaw",
                                 "com.example.tools.hammer",
                                 "com.example.a.b.c",
                                 "com.example",
                                 ".hidden",
                                 "org.x.y",
                                 "net.z",
                                 "org",
                                 "com.example.tools.x.y.z"};
    // The expected action is derived from the public lookup, so the plan and the lookup cannot
    // drift apart unnoticed. If the planner finds its rule by another route than the lookup does,
    // this loop holds the two together.
    for (const char* identifier : identifiers) {
        SCOPED_TRACE(identifier);
        Plan plan;
        plan.rules = rules;
        plan.otherApps = OtherAppsRule(Mode::preview, 1);
        plan.apps = {app(identifier, 3600)};
        // What applies when no rule governs: the mode is preview and the app is visible. A
        // governing rule replaces it below.
        Actions expected{RizuAction::previewHide(identifier)};
        if (auto governing = IdlePlanner::rule(identifier, rules)) {
            switch (governing->action) {
            case Action::hide:
                expected = {RizuAction::hide(identifier)};
                break;
            case Action::quit:
                expected = {RizuAction::quit(identifier)};
                break;
            case Action::never:
                expected = {};
                break;
            }
        }
        EXPECT_EQ(plan.run(), expected);
    }
    // Fixed answers for the lookup itself, since the loop above would also pass if plan and lookup
    // were wrong in the same way.
    EXPECT_EQ(IdlePlanner::rule("com.example.tools.saw", rules), rules[0]);
    EXPECT_EQ(IdlePlanner::rule("com.example.toolsaw", rules), rules[1]);
    EXPECT_EQ(IdlePlanner::rule("net.z", rules), std::nullopt);
}

TEST(IdlePlanner, FirstOfTwoRulesForOneIdentifierGoverns) {
    Plan plan;
    plan.rules = {rule("a", Action::hide, 5), rule("a", Action::quit, 60)};
    // Two hours are past both limits, so only the order of the rules separates hide from quit.
    plan.apps = {app("a", 7200)};
    EXPECT_EQ(plan.run(), Actions{RizuAction::hide("a")});
}

TEST(IdlePlanner, ResultKeepsTheOrderOfTheSnapshot) {
    Plan plan;
    plan.rules = {rule("z", Action::quit, 1), rule("m", Action::hide, 1)};
    plan.otherApps = OtherAppsRule(Mode::preview, 1);
    // The rules list "z" before "m" while the rows have "m" first, so the result must follow the
    // rows. "q" is below the limit of 60 seconds and leaves no gap or placeholder.
    plan.apps = {app("m", 120), app("a", 120), app("z", 120), app("q", 30)};
    EXPECT_EQ(plan.run(), (Actions{RizuAction::hide("m"), RizuAction::previewHide("a"),
                                   RizuAction::quit("z")}));
}

TEST(IdlePlanner, EmptySnapshotPlansNothing) {
    Plan plan;
    plan.otherApps = OtherAppsRule(Mode::quit, 1);
    EXPECT_TRUE(plan.run().empty());
}

// A plan says until when the same rows plan nothing: before then planning again finds nothing,
// and at that instant something is due.
TEST(IdlePlanner, NothingIsDueBeforeThePlanSays) {
    struct Case {
        const char* what;
        Rules rules;
        Mode mode;
        Apps apps;
        // Seconds from now until the first action falls due; empty when these rows can produce
        // none, however long they wait.
        std::optional<Duration> dueIn;
    };
    // The limit for other apps is 5 minutes in each case. In the first case "a" is due in 600 - 60
    // = 540 seconds and "b" in 300 - 60 = 240, so 240 is expected. In the case of the hide that
    // cannot be taken, "a" is past its limit but already hidden, so it must not count as due now;
    // "c" sets the answer with 300 - 30 = 270.
    const Case cases[] = {
        {"the soonest of the rules",
         {rule("a", Action::hide, 10), rule("b", Action::quit, 5)},
         Mode::leaveAlone,
         {app("a", 60), app("b", 60)},
         240},
        {"other apps by their minutes", {}, Mode::preview, {app("c", 100)}, 200},
        {"a quit of a hidden app",
         {rule("a", Action::quit, 5)},
         Mode::leaveAlone,
         {app("a", 0, true)},
         300},
        {"other apps quit, hidden or not", {}, Mode::quit, {app("c", 0, true)}, 300},
        {"an app past a hide it cannot take does not hold the next one back",
         {rule("a", Action::hide, 5)},
         Mode::quit,
         {app("a", 900, true), app("c", 30)},
         270},
        {"due already", {rule("a", Action::quit, 5)}, Mode::leaveAlone, {app("a", 300)}, 0},
        {"never: a rule that never acts",
         {rule("a", Action::never, 5)},
         Mode::quit,
         {app("a", 0)},
         std::nullopt},
        {"never: other apps left alone", {}, Mode::leaveAlone, {app("c", 0)}, std::nullopt},
        {"never: a hide of a hidden app",
         {rule("a", Action::hide, 5)},
         Mode::leaveAlone,
         {app("a", 0, true)},
         std::nullopt},
        {"never: a preview of a hidden app", {}, Mode::preview, {app("c", 0, true)}, std::nullopt},
        {"never: an app in front",
         {},
         Mode::quit,
         {app("c", 0, false, true), app("c", 0)},
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const OtherAppsRule otherApps(c.mode, 5);
        const IdlePlanner::Plan planned =
            IdlePlanner::plan(c.rules, otherApps, c.apps, now, true, std::nullopt, std::nullopt);
        ASSERT_EQ(planned.nothingDueBefore.has_value(), c.dueIn.has_value());
        // Actions come with the plan exactly when something is due at once, that is when dueIn is
        // 0.
        EXPECT_EQ(planned.actions.empty(), !c.dueIn || *c.dueIn > 0);
        if (!c.dueIn) {
            // Looks a whole year ahead, so an empty answer is tested as lasting and not just as
            // not yet.
            EXPECT_TRUE(IdlePlanner::actions(c.rules, otherApps, c.apps, now + 86400 * 365, true,
                                             std::nullopt, std::nullopt)
                            .empty());
            continue;
        }
        const Instant due = now + *c.dueIn;
        EXPECT_EQ(*planned.nothingDueBefore, due);
        // The case that is due already is exempt, because its plan answers with now and says
        // nothing about earlier instants.
        EXPECT_TRUE(IdlePlanner::actions(c.rules, otherApps, c.apps, due - 0.01, true, std::nullopt,
                                         std::nullopt)
                        .empty() ||
                    *c.dueIn == 0);
        // The answer must not be too early either, or a caller that waits for it would wake and
        // find nothing to do.
        EXPECT_FALSE(
            IdlePlanner::actions(c.rules, otherApps, c.apps, due, true, std::nullopt, std::nullopt)
                .empty());
    }

    // Lullwick itself is never due; a pause holds everything back until it ends.
    const IdlePlanner::Plan own = IdlePlanner::plan({}, OtherAppsRule(Mode::quit, 5), {app("a", 0)},
                                                    now, true, std::nullopt, std::string("a"));
    EXPECT_EQ(own.nothingDueBefore, std::nullopt);
    const IdlePlanner::Plan paused = IdlePlanner::plan(
        {}, OtherAppsRule(Mode::quit, 5), {app("a", 900)}, now, true, now + 60, std::nullopt);
    EXPECT_TRUE(paused.actions.empty());
    // "a" is past its 300 seconds already, so the end of the pause is the next instant at which
    // anything can happen.
    EXPECT_EQ(paused.nothingDueBefore, now + 60);
}

TEST(RizuAction, EqualityAndHashingCoverCaseAndIdentifier) {
    // Looking up in the set uses hash and equality together, so equal actions built separately
    // must hash alike.
    std::unordered_set<RizuAction> set{RizuAction::hide("a")};
    EXPECT_TRUE(set.contains(RizuAction::hide("a")));
    EXPECT_FALSE(set.contains(RizuAction::quit("a")));
    EXPECT_FALSE(set.contains(RizuAction::previewHide("a")));
    EXPECT_FALSE(set.contains(RizuAction::hide("b")));
}

TEST(RunningAppState, EqualityAndHashingCoverEveryField) {
    const RunningAppState base{"a", false, false, now};
    std::unordered_set<RunningAppState> set{base};
    EXPECT_TRUE(set.contains(RunningAppState{"a", false, false, now}));
    // Each row differs from base in one field, so an equality that skipped a field would fail on
    // that row.
    for (const RunningAppState& other :
         {RunningAppState{"b", false, false, now}, RunningAppState{"a", true, false, now},
          RunningAppState{"a", false, true, now}, RunningAppState{"a", false, false, now + 1}}) {
        EXPECT_NE(base, other);
        EXPECT_FALSE(set.contains(other));
    }
}

} // namespace
} // namespace lullwick
