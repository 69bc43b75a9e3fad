// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/workspace/wlr/SwayWindowMatch.h"

#include <gtest/gtest.h>

namespace lullwick {
namespace {

ToplevelWindow toplevel(quint64 id, const char* appId, const char* title, bool active = false) {
    ToplevelWindow window;
    window.id = id;
    window.appId = appId;
    window.title = title;
    window.active = active;
    return window;
}

// Windows share process 100 unless told otherwise, and -1 means no process. The texts are copied
// into the window, so a pointer into a temporary string will do for the call.
SwayWindow sway(qint64 con, const char* appId, const char* title, qint32 pid = 100,
                bool focused = false) {
    SwayWindow window;
    window.conId = con;
    window.appId = appId;
    window.title = title;
    window.processIdentifier = pid;
    window.focused = focused;
    return window;
}

using Matches = QHash<quint64, qint64>;

TEST(SwayWindowMatch, PairsByAppIdAndTitle) {
    const Matches matches =
        matchSwayWindows({toplevel(1, "org.example.A", "One"), toplevel(2, "org.example.B", "One"),
                          toplevel(3, "org.example.C", "Alone")},
                         {sway(20, "org.example.B", "One"), sway(10, "org.example.A", "One")}, {});
    // The containers are listed in the opposite order, so position does not decide. Toplevel 3 has
    // no counterpart and is absent from the result rather than paired with 0.
    EXPECT_EQ(matches, (Matches{{1, 10}, {2, 20}}));
}

TEST(SwayWindowMatch, AmongEqualWindowsTheFocusedOnePairsWithTheActivatedOne) {
    const Matches matches =
        matchSwayWindows({toplevel(1, "foot", "foot"), toplevel(2, "foot", "foot", true)},
                         {sway(10, "foot", "foot"), sway(11, "foot", "foot", 100, true)}, {});
    // All four look the same, so by order alone nothing tells them apart; activated 2 goes with
    // focused 11, and 1 gets the one left over.
    EXPECT_EQ(matches, (Matches{{1, 10}, {2, 11}}));
}

TEST(SwayWindowMatch, APairMadeCrosswiseIsSetRightOnceTheTitlesDiffer) {
    // The previous pairs 1 with 11 and 2 with 10 come in as the last argument. Both now contradict
    // the titles, and exact partners are there for both, so they give way.
    const Matches matches =
        matchSwayWindows({toplevel(1, "foot", "~/a"), toplevel(2, "foot", "~/b")},
                         {sway(10, "foot", "~/a"), sway(11, "foot", "~/b")}, {{1, 11}, {2, 10}});
    EXPECT_EQ(matches, (Matches{{1, 10}, {2, 11}}));
}

TEST(SwayWindowMatch, APairHoldsWhileOnlyOneSideHasTheNewTitle) {
    // Toplevel 1 says "new" while container 10 still says "old", and no other container fits, so
    // the old pair stays until the other side catches up.
    const Matches previous{{1, 10}, {2, 11}};
    EXPECT_EQ(matchSwayWindows({toplevel(1, "foot", "new"), toplevel(2, "foot", "other")},
                               {sway(10, "foot", "old"), sway(11, "foot", "other")}, previous),
              previous);
}

TEST(SwayWindowMatch, AContainerThatWentTakesItsPairAlong) {
    // Container 10 is not in the list any more. The one that is there has another title, so
    // toplevel 1 stays without a partner instead of getting the only one left.
    EXPECT_EQ(matchSwayWindows({toplevel(1, "foot", "x")}, {sway(12, "foot", "y")}, {{1, 10}}),
              Matches{});
}

// A dozen windows to pair are looked up by their look rather than compared with each container:
// the same pairs, the oldest toplevel with the oldest container among look-alikes.
TEST(SwayWindowMatch, ManyWindowsToPairArePairedAsFewAre) {
    QList<ToplevelWindow> toplevels;
    QList<SwayWindow> containers;
    Matches expected;
    for (int i = 0; i < 12; ++i) {
        // The first four share a title. From the fifth on the number itself is the title, "4" to
        // "11", and the word chosen here is not used.
        const char* title = i < 4 ? "same" : "own";
        toplevels.append(toplevel(static_cast<quint64>(i + 1), "org.example.App",
                                  i < 4 ? title : qPrintable(QString::number(i))));
        // Prepending puts container 111 first and 100 last, against the order of the toplevels.
        // Among the look-alikes the lowest container id has to win, not the first in the list.
        containers.prepend(
            sway(100 + i, "org.example.App", i < 4 ? title : qPrintable(QString::number(i))));
        expected.insert(static_cast<quint64>(i + 1), 100 + i);
    }
    EXPECT_EQ(matchSwayWindows(toplevels, containers, {}), expected);
    // The same windows a few at a time give the same pairs.
    Matches stepwise;
    // All twelve containers are there from the start and one toplevel joins each round. In the
    // first round toplevel 1 has four equal containers to choose from and must take 100, or the
    // later ones could not come out as expected.
    for (qsizetype count = 1; count <= toplevels.size(); ++count) {
        stepwise = matchSwayWindows(toplevels.first(count), containers, stepwise);
    }
    EXPECT_EQ(stepwise, expected);
}

TEST(SwayWindowMatch, TellsWhetherEveryWindowKeptAPairThatAgrees) {
    // Starts as false, so the first check passes only if the call sets it.
    bool allAgreed = false;
    matchSwayWindows({toplevel(1, "foot", "a"), toplevel(2, "foot", "b")},
                     {sway(10, "foot", "a"), sway(11, "foot", "b")}, {{1, 10}, {2, 11}},
                     &allAgreed);
    EXPECT_TRUE(allAgreed);
    // Held while only one side has the new title, but not agreeing.
    matchSwayWindows({toplevel(1, "foot", "new"), toplevel(2, "foot", "b")},
                     {sway(10, "foot", "a"), sway(11, "foot", "b")}, {{1, 10}, {2, 11}},
                     &allAgreed);
    EXPECT_FALSE(allAgreed);
    // Newly paired.
    matchSwayWindows({toplevel(1, "foot", "a")}, {sway(10, "foot", "a")}, {}, &allAgreed);
    EXPECT_FALSE(allAgreed);
}

// One pair of windows and whether the second counts as a dialog of the first; the name becomes
// part of the test's name.
struct DialogCase {
    const char* name;
    SwayWindow main;
    SwayWindow dialog;
    bool isDialog;
};

// Works on a copy, so the argument can be built in place. With scratchpad set, the window is
// floating only as something put in the scratchpad, which sets it apart from one that floats by
// itself.
SwayWindow floating(SwayWindow window, bool scratchpad = false) {
    window.floating = true;
    window.scratchpadWindow = scratchpad;
    window.inScratchpad = scratchpad;
    return window;
}

class SwayDialogs : public ::testing::TestWithParam<DialogCase> {};

TEST_P(SwayDialogs, AFloatingWindowBesideAMainWindowOfItsProcessIsItsDialog) {
    const DialogCase& c = GetParam();
    // The toplevels get ids 1 and 2 in this order, and the app ids come from the containers so
    // that both sides agree.
    const QList<ToplevelWindow> toplevels{toplevel(1, c.main.appId.toUtf8(), "main"),
                                          toplevel(2, c.dialog.appId.toUtf8(), "dialog")};
    const QList<SwayWindow> windows{c.main, c.dialog};
    // The pairs are given by hand, so the result depends on the containers' state and not on the
    // matching.
    const auto parents =
        swayDialogParents(toplevels, windows, {{1, c.main.conId}, {2, c.dialog.conId}});
    using Parents = QHash<quint64, quint64>;
    // Maps the dialog to its parent: toplevel 2 belongs to toplevel 1.
    const Parents expected = c.isDialog ? Parents{{2, 1}} : Parents{};
    EXPECT_EQ(parents, expected);
}

// A main window is a tiled one or one in the scratchpad, so two windows that both float by
// themselves give no dialog. The process decides and not the app id, and two windows with -1 do
// not count as being of the same process.
INSTANTIATE_TEST_SUITE_P(
    Cases, SwayDialogs,
    ::testing::Values(DialogCase{"BesideATiledWindow", sway(10, "app", "main"),
                                 floating(sway(11, "app", "Save changes?")), true},
                      DialogCase{"BesideAWindowInTheScratchpad",
                                 floating(sway(10, "app", "main"), true),
                                 floating(sway(11, "app", "Save changes?")), true},
                      DialogCase{"BothFloating", floating(sway(10, "app", "main")),
                                 floating(sway(11, "app", "other")), false},
                      DialogCase{"PutInTheScratchpadItself", sway(10, "app", "main"),
                                 floating(sway(11, "app", "other"), true), false},
                      DialogCase{"OfAnotherProcess", sway(10, "app", "main"),
                                 floating(sway(11, "app", "other", 200)), false},
                      // LibreOffice's dialogs call themselves "soffice" beside its Writer.
                      DialogCase{"UnderAnotherAppIdOfTheSameProcess", sway(10, "app", "main"),
                                 floating(sway(11, "other", "x")), true},
                      DialogCase{"WithoutAProcess", sway(10, "app", "main", -1),
                                 floating(sway(11, "app", "x", -1)), false}),
    [](const ::testing::TestParamInfo<DialogCase>& info) { return std::string(info.param.name); });

TEST(SwayTree, ReadsWindowsWithTheirPlaceInTheTree) {
    // Of all the nodes only 30, 40 and 50 are windows. Container 6 merely groups others and has no
    // process id, so it is passed through to reach 40.
    const auto windows = parseSwayTree(R"({"id": 1, "type": "root", "nodes": [
        {"id": 2, "type": "output", "name": "__i3", "nodes": [
            {"id": 3, "type": "workspace", "name": "__i3_scratch", "nodes": [], "floating_nodes": [
                {"id": 30, "type": "floating_con", "pid": 7, "app_id": "hidden", "name": "H",
                 "scratchpad_state": "fresh", "nodes": []}]}]},
        {"id": 4, "type": "output", "name": "HEADLESS-1", "nodes": [
            {"id": 5, "type": "workspace", "name": "1", "nodes": [
                {"id": 6, "type": "con", "nodes": [
                    {"id": 40, "type": "con", "pid": 8, "app_id": null, "name": "X11 window",
                     "window_properties": {"class": "XTerm", "instance": "xterm"},
                     "focused": true, "scratchpad_state": "none", "nodes": []}]}],
             "floating_nodes": [
                {"id": 50, "type": "floating_con", "pid": 8, "app_id": "tiled", "name": "D",
                 "scratchpad_state": "none", "nodes": []}]}]}]})");
    ASSERT_TRUE(windows);
    ASSERT_EQ(windows->size(), 3);
    // The windows come in the order of the tree, so the hidden one under the first output leads.
    const SwayWindow& hidden = windows->at(0);
    EXPECT_EQ(hidden.conId, 30);
    EXPECT_TRUE(hidden.inScratchpad && hidden.scratchpadWindow && hidden.floating);
    const SwayWindow& x11 = windows->at(1);
    // The app id is null for an X11 window, so the class from its window properties stands in for
    // it.
    EXPECT_EQ(x11.appId, "XTerm");
    EXPECT_EQ(x11.processIdentifier, 8);
    EXPECT_TRUE(x11.focused);
    EXPECT_FALSE(x11.floating || x11.inScratchpad || x11.scratchpadWindow);
    const SwayWindow& dialog = windows->at(2);
    // Listed among the workspace's floating nodes, but with a scratchpad state of "none", so it
    // floats by itself.
    EXPECT_TRUE(dialog.floating);
    EXPECT_FALSE(dialog.inScratchpad || dialog.scratchpadWindow);
}

TEST(SwayTree, AProcessIdOutsideThePositiveRangeIsNone) {
    // 4294967296 is 2 to the power of 32 and would turn into 0 if cut to 32 bits. The quoted 12 is
    // a string, which is not read as a number.
    for (const char* pid : {"0", "-3", "4294967296", "\"12\"", "null"}) {
        const auto windows =
            parseSwayTree(QByteArray(R"({"nodes": [{"id": 9, "pid": )") + pid + "}]}");
        ASSERT_TRUE(windows) << pid;
        // The window itself is kept; only its process is unknown.
        ASSERT_EQ(windows->size(), 1);
        EXPECT_EQ(windows->front().processIdentifier, -1) << pid;
    }
}

} // namespace
} // namespace lullwick
