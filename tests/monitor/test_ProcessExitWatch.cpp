// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/workspace/process/ProcessExitWatch.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace lullwick {
namespace {

// Generous for a loaded machine; a fault fails at the deadline, a pass returns at once.
constexpr int deadlineMs = 5000;

// A child that lives until it is ended, then is reaped at once.
class Child {
public:
    Child() : pid_(::fork()) {
        if (pid_ == 0) {
            ::pause();
            ::_exit(0);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() { end(); }

    pid_t pid() const { return pid_; }
    void end() {
        if (pid_ > 0 && !ended_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
            ended_ = true;
        }
    }

private:
    pid_t pid_;
    bool ended_ = false;
};

class ProcessExitWatchTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "test_ProcessExitWatch";
        static char* argv[] = {name, nullptr};
        if (QCoreApplication::instance() == nullptr) {
            // Left for the process to end: Qt's globals are gone by static destruction time.
            new QCoreApplication(argc, argv);
        }
    }
};

// All the watches share one descriptor in the event loop: the ending of one process is told
// to its watch alone, once, and a watch of a process that had already ended is told too.
TEST_F(ProcessExitWatchTest, EachEndIsToldToItsOwnWatchOnce) {
    std::vector<std::unique_ptr<Child>> children;
    std::vector<std::unique_ptr<ProcessExitWatch>> watches;
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (int i = 0; i < 3; ++i) {
        children.push_back(std::make_unique<Child>());
        watches.push_back(std::make_unique<ProcessExitWatch>(children.back()->pid()));
        ASSERT_TRUE(watches.back()->isValid());
        spies.push_back(
            std::make_unique<QSignalSpy>(watches.back().get(), &ProcessExitWatch::ended));
    }
    children[1]->end();
    ASSERT_TRUE(QTest::qWaitFor([&] { return spies[1]->count() > 0; }, deadlineMs));
    // Later turns of the loop bring no second report and none for the others.
    for (int turn = 0; turn < 10; ++turn) {
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(spies[0]->count(), 0);
    EXPECT_EQ(spies[1]->count(), 1);
    EXPECT_EQ(spies[1]->at(0).at(0).toInt(), children[1]->pid());
    EXPECT_EQ(spies[2]->count(), 0);
    EXPECT_TRUE(watches[1]->hasEnded());
    EXPECT_FALSE(watches[0]->hasEnded());

    // Watched only after its process ended.
    Child gone;
    gone.end();
    ProcessExitWatch late(gone.pid());
    if (late.isValid()) {
        QSignalSpy ended(&late, &ProcessExitWatch::ended);
        EXPECT_TRUE(QTest::qWaitFor([&] { return ended.count() == 1; }, deadlineMs));
    }
}

// Two processes end together; the report of the first drops the second's watch and watches a
// new process, whose pidfd may take the dropped one's number: neither is told of an end.
TEST_F(ProcessExitWatchTest, AWatchDroppedDuringAReportIsNotToldNorIsItsSuccessor) {
    Child first;
    Child second;
    Child third;
    ProcessExitWatch firstWatch(first.pid());
    auto secondWatch = std::make_unique<ProcessExitWatch>(second.pid());
    std::unique_ptr<ProcessExitWatch> thirdWatch;
    int secondTold = 0;
    int thirdTold = 0;
    QObject::connect(secondWatch.get(), &ProcessExitWatch::ended, [&] { ++secondTold; });
    QSignalSpy firstEnded(&firstWatch, &ProcessExitWatch::ended);
    QObject::connect(&firstWatch, &ProcessExitWatch::ended, [&] {
        secondWatch.reset();
        thirdWatch = std::make_unique<ProcessExitWatch>(third.pid());
        QObject::connect(thirdWatch.get(), &ProcessExitWatch::ended, [&] { ++thirdTold; });
    });
    // Both ended before the loop looks, so one look finds both.
    first.end();
    second.end();
    ASSERT_TRUE(QTest::qWaitFor([&] { return firstEnded.count() > 0; }, deadlineMs));
    for (int turn = 0; turn < 10; ++turn) {
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(secondTold, 0);
    EXPECT_EQ(thirdTold, 0);
    ASSERT_NE(thirdWatch, nullptr);
    EXPECT_FALSE(thirdWatch->hasEnded());
    third.end();
    EXPECT_TRUE(QTest::qWaitFor([&] { return thirdTold == 1; }, deadlineMs));
}

} // namespace
} // namespace lullwick
