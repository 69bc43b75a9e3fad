// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// moc cannot parse the C++20 library headers the core pulls in, and needs none of them.
#ifndef Q_MOC_RUN
#include "Scheduler.h"
#endif

#include <QObject>
#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>

class QSocketNotifier;
class QTimer;

namespace lullwick {

/// The scheduler of the running program. Repeats on a QTimer of the main event loop; delayed
/// tasks wait on one timerfd of CLOCK_BOOTTIME, which keeps counting through system sleep, so
/// a task that fell due while the computer slept runs as soon as the loop wakes.
class QtScheduler final : public QObject, public Scheduler {
    Q_OBJECT
public:
    explicit QtScheduler(QObject* parent = nullptr);
    ~QtScheduler() override;

    void repeat(Duration interval, Task task) override;
    void after(Duration delay, Task task) override;
    void post(Task task) override;

    /// How many delayed tasks are waiting.
    std::size_t waitingCount() const { return waiting_.size(); }
    /// Whether the delayed tasks wait on the sleep-counting clock (false: on the ordinary
    /// timer, when the kernel offered no timerfd).
    bool countsThroughSleep() const { return timerFd_ >= 0; }

private:
    void runDue();
    void arm();

    int timerFd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    QTimer* fallback_ = nullptr;
    // Keyed by due time in boot-clock nanoseconds, then by arrival, so equal times keep order.
    std::map<std::pair<std::int64_t, std::uint64_t>, Task> waiting_;
    std::uint64_t nextSequence_ = 0;
};

} // namespace lullwick
