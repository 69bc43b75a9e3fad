// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/RizuOutcome.h"

#include <gtest/gtest.h>
#include <vector>

using lullwick::RizuFailure;
using lullwick::RizuOutcome;

namespace {

// Checks the equality, hash, failure and name rules of RizuOutcome, and the raw names of
// RizuFailure. The helper builds one value per payload-free factory plus one failed value for each
// entry of allRizuFailures, without repeats, so the tests can take a position in the list as
// identity. New failure reasons arrive through allRizuFailures; a new payload-free factory has to
// be added to the list by hand.
std::vector<RizuOutcome> everyOutcome() {
    std::vector<RizuOutcome> outcomes{
        RizuOutcome::pending(),          RizuOutcome::hidden(),          RizuOutcome::quit(),
        RizuOutcome::quitAfterWaiting(), RizuOutcome::closedMeanwhile(), RizuOutcome::unchecked(),
        RizuOutcome::previewed()};
    for (RizuFailure reason : lullwick::allRizuFailures) {
        outcomes.push_back(RizuOutcome::failed(reason));
    }
    return outcomes;
}

TEST(RizuOutcome, EqualOnlyToTheSameCaseWithTheSameReason) {
    auto outcomes = everyOutcome();
    // Each ordered pair is compared, so symmetry is covered too. Two failed outcomes with
    // different reasons sit at different indexes and must be unequal.
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
        for (std::size_t j = 0; j < outcomes.size(); ++j) {
            EXPECT_EQ(outcomes[i] == outcomes[j], i == j) << i << " vs " << j;
        }
    }
}

TEST(RizuOutcome, EqualOutcomesHashAlike) {
    std::hash<RizuOutcome> hash;
    EXPECT_EQ(hash(RizuOutcome::failed(RizuFailure::refused)),
              hash(RizuOutcome::failed(RizuFailure::refused)));
    EXPECT_EQ(hash(RizuOutcome::quit()), hash(RizuOutcome::quit()));
    // A hash taken from the case alone would give both the same value, so this pins that the
    // reason takes part.
    EXPECT_NE(hash(RizuOutcome::failed(RizuFailure::refused)),
              hash(RizuOutcome::failed(RizuFailure::stillRunning)));
}

TEST(RizuOutcome, OnlyFailuresAreProblems) {
    for (const RizuOutcome& outcome : everyOutcome()) {
        EXPECT_EQ(outcome.isProblem(), outcome.outcomeCase() == RizuOutcome::Case::failed);
        EXPECT_EQ(outcome.failure().has_value(), outcome.isProblem());
    }
}

TEST(RizuOutcome, CaseNamesReadBack) {
    for (RizuOutcome::Case outcomeCase : RizuOutcome::allCases) {
        EXPECT_EQ(RizuOutcome::caseFromName(RizuOutcome::caseName(outcomeCase)), outcomeCase);
    }
    EXPECT_EQ(RizuOutcome::caseName(RizuOutcome::Case::quitAfterWaiting), "quitAfterWaiting");
    EXPECT_EQ(RizuOutcome::caseFromName("Quit"), std::nullopt);
    EXPECT_EQ(RizuOutcome::caseFromName(""), std::nullopt);
    // A failed outcome needs a reason, so the case alone cannot make one.
    EXPECT_EQ(RizuOutcome::withoutPayload(RizuOutcome::Case::failed), std::nullopt);
    EXPECT_EQ(RizuOutcome::withoutPayload(RizuOutcome::Case::hidden), RizuOutcome::hidden());
}

TEST(RizuFailure, RawValuesAreTheCaseNames) {
    const std::pair<RizuFailure, const char*> table[] = {
        {RizuFailure::cameToFront, "cameToFront"},
        {RizuFailure::didNotHide, "didNotHide"},
        {RizuFailure::refused, "refused"},
        {RizuFailure::stillRunning, "stillRunning"},
    };
    // The literals pin each name; a round trip alone would still pass if both directions changed
    // together.
    for (const auto& [failure, raw] : table) {
        EXPECT_EQ(lullwick::rawValue(failure), raw);
        EXPECT_EQ(lullwick::rizuFailureFromRawValue(raw), failure);
    }
    EXPECT_EQ(lullwick::rizuFailureFromRawValue("stillrunning"), std::nullopt);
}

} // namespace
