// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/workspace/process/ProcTerminalJobs.h"

#include <gtest/gtest.h>
#include <string>

namespace lullwick {
namespace {

using Stat = ProcTerminalJobs::TerminalStat;

// Checks how a process's stat text and a folder laid out as /proc are turned into the answer
// whether a terminal has a command in its foreground. Three table-driven suites take the steps in
// turn: parsing one stat text into a Stat, judging one Stat against the app's own terminal, and
// walking process trees from a list of ids. A last test covers a missing folder. Terminals are
// device numbers with the major above the low eight bits, so pts(3) is 136 * 256 + 3 = 34819, the
// number in the first stat text.
constexpr qint64 pts(int n) {
    return (136 << 8) | n;
}

struct StatCase {
    const char* what;
    const char* text;
    // Empty when the text must be refused as a whole; there is no partly filled result.
    std::optional<Stat> stat;
};

class TerminalFromStat : public ::testing::TestWithParam<StatCase> {};

TEST_P(TerminalFromStat, ReadsGroupSessionTerminalAndForegroundGroup) {
    const std::optional<Stat> read =
        ProcTerminalJobs::terminalFromStat(QByteArrayView(GetParam().text));
    // An assertion that ends the test here, because the lines below dereference the expected stat
    // and may do so only when both sides hold a value.
    ASSERT_EQ(read.has_value(), GetParam().stat.has_value());
    if (read) {
        EXPECT_EQ(read->processGroup, GetParam().stat->processGroup);
        EXPECT_EQ(read->session, GetParam().stat->session);
        EXPECT_EQ(read->terminal, GetParam().stat->terminal);
        EXPECT_EQ(read->foregroundGroup, GetParam().stat->foregroundGroup);
    }
}

// After the name come state, parent, process group, session, terminal and foreground group. In the
// first text the parent 100 is dropped and 101, 101, 34819 and 150 are kept. The name may itself
// hold spaces, parentheses or digits, so fields can be counted only from its last closing
// parenthesis.
INSTANTIATE_TEST_SUITE_P(
    Texts, TerminalFromStat,
    ::testing::Values(
        StatCase{"aShellWithAJob", "101 (bash) S 100 101 101 34819 150 4194304 97 0 0\n",
                 Stat{101, 101, 34819, 150}},
        StatCase{"noTerminal", "100 (xterm) S 1 100 100 0 -1 4194560 12\n", Stat{100, 100, 0, -1}},
        StatCase{"aNameWithSpacesAndParentheses",
                 "401 (my (odd) shell) S 400 401 401 34822 410 0 0", Stat{401, 401, 34822, 410}},
        StatCase{"aNameThatLooksLikeFields", "7 (S 1 2 3 4 5) R 1 7 7 34816 7 0",
                 Stat{7, 7, 34816, 7}},
        StatCase{"empty", "", std::nullopt}, StatCase{"noName", "101 S 100 101", std::nullopt},
        StatCase{"tooFewFields", "101 (bash) S 100 101 101 34819", std::nullopt},
        StatCase{"aFieldThatIsNoNumber", "101 (bash) S 100 101 x 34819 150 0", std::nullopt},
        StatCase{"aStateOfTwoLetters", "101 (bash) SS 100 101 101 34819 150 0", std::nullopt},
        StatCase{"anUnclosedName", "101 (bash S 100 101 101 34819 150 0", std::nullopt}),
    [](const auto& info) { return std::string(info.param.what); });

struct ForegroundCase {
    const char* what;
    Stat process;
    // Zero stands for an app that has no terminal of its own.
    qint64 ownTerminal;
    bool shows;
};

class ShowsForegroundCommand : public ::testing::TestWithParam<ForegroundCase> {};

TEST_P(ShowsForegroundCommand, OnlyForAnotherGroupOnAPseudoTerminalOfTheAppsOwn) {
    EXPECT_EQ(ProcTerminalJobs::showsForegroundCommand(GetParam().process, GetParam().ownTerminal),
              GetParam().shows);
}

// Pseudo-terminals span majors 136 to 143, so 143 with minor 255 still counts while major 4, a
// console, does not. Foreground groups of 0 and -1 both mean that nothing is in front.
INSTANTIATE_TEST_SUITE_P(
    States, ShowsForegroundCommand,
    ::testing::Values(
        ForegroundCase{"aJobInFront", Stat{101, 101, pts(3), 150}, 0, true},
        ForegroundCase{"theShellInFront", Stat{101, 101, pts(3), 101}, 0, false},
        ForegroundCase{"noTerminal", Stat{100, 100, 0, -1}, 0, false},
        ForegroundCase{"theTerminalTheAppWasStartedFrom", Stat{300, 299, pts(4), 300}, pts(4),
                       false},
        ForegroundCase{"aConsoleRatherThanAPseudoTerminal", Stat{601, 601, (4 << 8) | 1, 650}, 0,
                       false},
        ForegroundCase{"aPseudoTerminalAboveTheFirst255", Stat{1, 1, (143 << 8) | 255, 9}, 0, true},
        ForegroundCase{"aTerminalWithoutForegroundGroup", Stat{101, 101, pts(3), 0}, 0, false}),
    [](const auto& info) { return std::string(info.param.what); });

struct TreeCase {
    const char* what;
    QList<qint32> processes;
    bool runs;
};

class RunsCommand : public ::testing::TestWithParam<TreeCase> {};

// The fixture folder is laid out as /proc, with the stat and children files of a few trees.
TEST_P(RunsCommand, WalksTheAppsProcessTreeInAProcFolder) {
    const ProcTerminalJobs jobs(QStringLiteral(LULLWICK_PROC_FIXTURE));
    EXPECT_EQ(jobs.runsCommand(GetParam().processes), GetParam().runs);
}

// One id with a running command is enough: {200} gives false, {200, 100} gives true. Ids with no
// process behind them add nothing and raise no error.
INSTANTIATE_TEST_SUITE_P(
    Trees, RunsCommand,
    ::testing::Values(TreeCase{"aTerminalRunningSleep", {100}, true},
                      TreeCase{"aTerminalWhoseShellWaits", {200}, false},
                      TreeCase{"anAppRunInTheForegroundOfAShell", {300}, false},
                      TreeCase{"aShellWithAnOddNameRunningAnEditor", {400}, true},
                      TreeCase{"aKernelWithoutChildrenFiles", {500}, true},
                      TreeCase{"aConsoleLogin", {600}, false},
                      TreeCase{"anyOfSeveralInstances", {200, 100}, true},
                      TreeCase{"aProcessThatEnded", {999}, false}, TreeCase{"noProcess", {}, false},
                      TreeCase{"idsThatAreNotPositive", {0, -1}, false}),
    [](const auto& info) { return std::string(info.param.what); });

// Id 100 gives true in the fixture folder, so the false here comes from the missing folder.
TEST(ProcTerminalJobs, AFolderThatIsNotThereRunsNothing) {
    const ProcTerminalJobs jobs(QStringLiteral("/nonexistent/proc"));
    EXPECT_FALSE(jobs.runsCommand({1, 100}));
}

} // namespace
} // namespace lullwick
