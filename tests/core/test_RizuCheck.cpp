// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/RizuCheck.h"

#include <gtest/gtest.h>

using lullwick::RizuFailure;
using lullwick::RizuOutcome;
using Action = lullwick::AppRule::Action;
namespace RizuCheck = lullwick::RizuCheck;

namespace {

// Pins the wait in seconds before an action is judged. A never action shares the 3 seconds of a
// hide, in line with the outcome table, where it is judged as a hide as well.
TEST(RizuCheck, AQuitWaitsTwentySecondsAndAnythingElseThree) {
    EXPECT_EQ(RizuCheck::delay(Action::quit), 20.0);
    EXPECT_EQ(RizuCheck::delay(Action::hide), 3.0);
    EXPECT_EQ(RizuCheck::delay(Action::never), 3.0);
}

// One row of the outcome tables: the action taken, what was seen of the app afterwards, and the
// verdict expected. The three flags stand in the order in which outcome takes them, so a swapped
// pair in a row would still compile.
struct Observation {
    Action action;
    bool isTerminated;
    bool isHidden;
    bool isActive;
    RizuOutcome expected;
};

// Has no state of its own; each row given to an instantiation below becomes a separate test that
// reads it through GetParam.
class RizuCheckOutcome : public testing::TestWithParam<Observation> {};

TEST_P(RizuCheckOutcome, MeansTheExpectedOutcome) {
    const Observation& o = GetParam();
    EXPECT_EQ(RizuCheck::outcome(o.action, o.isTerminated, o.isHidden, o.isActive), o.expected);
}

// Shared by the quit rows, where an app that has not terminated gives this verdict whether it is
// hidden, active or both.
const RizuOutcome stillRunning = RizuOutcome::failed(RizuFailure::stillRunning);

// Every combination for a quit, where only termination counts.
INSTANTIATE_TEST_SUITE_P(
    Quit, RizuCheckOutcome,
    testing::Values(Observation{Action::quit, true, false, false, RizuOutcome::quit()},
                    Observation{Action::quit, true, true, true, RizuOutcome::quit()},
                    Observation{Action::quit, false, false, false, stillRunning},
                    Observation{Action::quit, false, true, false, stillRunning},
                    Observation{Action::quit, false, false, true, stillRunning},
                    Observation{Action::quit, false, true, true, stillRunning}));

// The rows fix an order of precedence. Termination is looked at first and gives closedMeanwhile
// even when the app also reads as hidden or active. Next comes hidden, which wins over active. For
// an app that is neither terminated nor hidden, being active tells cameToFront from didNotHide.
INSTANTIATE_TEST_SUITE_P(
    Hide, RizuCheckOutcome,
    testing::Values(Observation{Action::hide, true, false, false, RizuOutcome::closedMeanwhile()},
                    Observation{Action::hide, true, false, true, RizuOutcome::closedMeanwhile()},
                    Observation{Action::hide, true, true, true, RizuOutcome::closedMeanwhile()},
                    Observation{Action::hide, false, true, false, RizuOutcome::hidden()},
                    Observation{Action::hide, false, true, true, RizuOutcome::hidden()},
                    Observation{Action::hide, false, false, true,
                                RizuOutcome::failed(RizuFailure::cameToFront)},
                    Observation{Action::hide, false, false, false,
                                RizuOutcome::failed(RizuFailure::didNotHide)},
                    // Anything but a quit is judged as a hide.
                    Observation{Action::never, false, false, false,
                                RizuOutcome::failed(RizuFailure::didNotHide)},
                    Observation{Action::never, true, false, false,
                                RizuOutcome::closedMeanwhile()}));

} // namespace
