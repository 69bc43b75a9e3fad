// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/testing/VirtualScheduler.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace lullwick {
namespace {

// Checks the order and the time at which a scheduler runs tasks when the test moves its clock.
// Most tests queue tasks that append a label to a shared list, move time on, then compare the
// whole list, so one comparison covers both order and instant. The scheduler is built on the
// clock, so the clock must be declared first.
class VirtualSchedulerTest : public ::testing::Test {
protected:
    VirtualClock clock{Instant{1000.0}};
    VirtualScheduler scheduler{clock};
    std::vector<std::string> ran;

    Scheduler::Task note(std::string what) {
        return [this, what = std::move(what)] {
            // The clock is read when the task runs, not when note is called, so the label tells
            // the run time. The 1000 must match the clock's start above.
            ran.push_back(
                what + "@" +
                std::to_string(static_cast<int>(clock.now().secondsSinceReference - 1000.0)));
        };
    }
};

TEST_F(VirtualSchedulerTest, RunsTasksAtTheirOwnInstantInTimeOrder) {
    scheduler.after(20, note("quit"));
    scheduler.after(3, note("hide"));
    scheduler.repeat(15, note("tick"));
    scheduler.after(15, note("late"));

    scheduler.advance(2);
    EXPECT_TRUE(ran.empty());
    // 2 + 29 = 31 seconds, which takes in the repeat's second turn at 30.
    scheduler.advance(29);

    // The repeat was scheduled before the 15-second task, so it runs first at 15.
    EXPECT_EQ(ran,
              (std::vector<std::string>{"hide@3", "tick@15", "late@15", "quit@20", "tick@30"}));
    EXPECT_EQ(clock.now(), Instant{1031.0});
    EXPECT_EQ(scheduler.waitingCount(), 0U);
}

TEST_F(VirtualSchedulerTest, PostedTasksRunBeforeTimeMovesAndAfterEachTask) {
    scheduler.post(note("posted"));
    scheduler.after(1, [this] { scheduler.post(note("fromTask")); });
    EXPECT_EQ(scheduler.postedCount(), 1U);
    scheduler.advance(5);
    EXPECT_EQ(ran, (std::vector<std::string>{"posted@0", "fromTask@1"}));
}

TEST_F(VirtualSchedulerTest, ATaskScheduledByATaskRunsWhenItsTimeComesWithinTheSameAdvance) {
    scheduler.after(2, [this] { scheduler.after(2, note("chained")); });
    scheduler.advance(4);
    EXPECT_EQ(ran, (std::vector<std::string>{"chained@4"}));
}

TEST_F(VirtualSchedulerTest, SleepRunsDueChecksAtWakeAndDoesNotCountForRepeats) {
    scheduler.repeat(15, note("tick"));
    scheduler.after(20, note("check"));
    scheduler.after(4000, note("later"));
    scheduler.advance(10);

    scheduler.sleepSystem(3600);
    // The check fell due during sleep and ran on wake; the timer did not count the sleep.
    EXPECT_EQ(ran, (std::vector<std::string>{"check@3610"}));
    EXPECT_EQ(scheduler.waitingCount(), 1U);

    // The repeat had counted 10 of its 15 seconds before the sleep, so 5 more make it due.
    scheduler.advance(5);
    EXPECT_EQ(ran, (std::vector<std::string>{"check@3610", "tick@3615"}));
}

TEST_F(VirtualSchedulerTest, NextDueNamesTheEarliestTask) {
    EXPECT_FALSE(scheduler.nextDue());
    scheduler.after(7, [] {});
    scheduler.repeat(15, [] {});
    EXPECT_EQ(scheduler.nextDue(), Instant{1007.0});
}

} // namespace
} // namespace lullwick
