// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/time/QtScheduler.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace lullwick {
namespace {

// Runs the scheduler on a real Qt event loop and in real time, so a test schedules tasks, then
// turns the loop through waitFor until the locals its tasks capture show that they ran. gtest
// builds a new fixture for each test, so no scheduler carries waiting tasks over from the test
// before.
class QtSchedulerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // QCoreApplication keeps a reference to argc and uses argv for as long as it lives, so
        // both are static; as plain locals they would dangle once this function returned.
        static int argc = 1;
        static char name[] = "test_QtScheduler";
        static char* argv[] = {name, nullptr};
        // Left for the process to end: Qt's globals are gone by static destruction time.
        if (QCoreApplication::instance() == nullptr) {
            new QCoreApplication(argc, argv);
        }
    }

    // Turns the event loop until `done` holds or the deadline passes.
    template <class Condition> static bool waitFor(Condition done, int millis = 5000) {
        QDeadlineTimer deadline(millis);
        while (!done() && !deadline.hasExpired()) {
            // The 50 ms bound hands control back here, so the condition and the deadline are
            // looked at again even when no event comes.
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
        // Asked once more after the loop, so a condition met in the last turn counts even if the
        // deadline passed meanwhile.
        return done();
    }

    QtScheduler scheduler;
};

TEST_F(QtSchedulerTest, WaitsOnTheSleepCountingClock) {
    EXPECT_TRUE(scheduler.countsThroughSleep());
}

TEST_F(QtSchedulerTest, DelayedTasksRunInDueOrderAndNotEarly) {
    std::vector<int> ran;
    QElapsedTimer elapsed;
    elapsed.start();
    qint64 firstAt = -1;
    // Added out of due order: the 0.06 s task must overtake this one, while the two 0.12 s tasks
    // keep the order they were added in.
    scheduler.after(0.12, [&] { ran.push_back(2); });
    scheduler.after(0.06, [&] {
        firstAt = elapsed.elapsed();
        ran.push_back(1);
    });
    scheduler.after(0.12, [&] { ran.push_back(3); });
    EXPECT_EQ(scheduler.waitingCount(), 3U);

    ASSERT_TRUE(waitFor([&] { return ran.size() == 3; })) << "the delayed tasks did not all run";
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    // The timer started before the task was scheduled, so a full 60 ms wait reads as 60 or more;
    // one millisecond of slack is left.
    EXPECT_GE(firstAt, 59);
    EXPECT_EQ(scheduler.waitingCount(), 0U);
}

TEST_F(QtSchedulerTest, ATaskMayScheduleAnother) {
    bool second = false;
    scheduler.after(0.01, [&] { scheduler.after(0.01, [&] { second = true; }); });
    EXPECT_TRUE(waitFor([&] { return second; })) << "the task scheduled by a task did not run";
}

// Once nothing waited, the timer is watched again for the next task.
TEST_F(QtSchedulerTest, ATaskAfterTheQueueEmptiedRuns) {
    int ran = 0;
    scheduler.after(0.01, [&] { ++ran; });
    ASSERT_TRUE(waitFor([&] { return ran == 1; })) << "the first task did not run";
    EXPECT_EQ(scheduler.waitingCount(), 0U);
    scheduler.after(0.01, [&] { ++ran; });
    EXPECT_TRUE(waitFor([&] { return ran == 2; })) << "the task after the empty queue did not run";
}

TEST_F(QtSchedulerTest, PostedTasksRunOnALaterTurnAndRepeatsRepeat) {
    bool posted = false;
    int ticks = 0;
    scheduler.post([&] { posted = true; });
    // The loop has not turned since post(), so a task run inside post() itself would show here.
    EXPECT_FALSE(posted);
    scheduler.repeat(0.02, [&] { ++ticks; });
    EXPECT_TRUE(waitFor([&] { return posted && ticks >= 3; }))
        << "posted " << posted << ", ticks " << ticks;
}

} // namespace
} // namespace lullwick
