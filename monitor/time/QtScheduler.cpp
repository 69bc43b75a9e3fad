// SPDX-License-Identifier: GPL-3.0-or-later
#include "QtScheduler.h"

#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <cmath>
#include <ctime>
#include <limits>
#include <sys/timerfd.h>
#include <unistd.h>
#include <vector>

namespace lullwick {

namespace {

constexpr std::int64_t nanosPerSecond = 1'000'000'000;

std::int64_t bootNanos() {
    timespec now{};
    if (clock_gettime(CLOCK_BOOTTIME, &now) != 0) {
        clock_gettime(CLOCK_MONOTONIC, &now);
    }
    return static_cast<std::int64_t>(now.tv_sec) * nanosPerSecond + now.tv_nsec;
}

std::int64_t toNanos(Duration seconds) {
    if (!(seconds > 0)) {
        return 0;
    }
    // A year is far beyond any wait the engine asks for and keeps the sum from overflowing.
    constexpr double longest = 365.0 * 86400.0;
    return static_cast<std::int64_t>(std::llround(std::min(seconds, longest) * 1e9));
}

} // namespace

QtScheduler::QtScheduler(QObject* parent) : QObject(parent) {
    timerFd_ = timerfd_create(CLOCK_BOOTTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (timerFd_ >= 0) {
        notifier_ = new QSocketNotifier(timerFd_, QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, [this] {
            std::uint64_t expirations = 0;
            // Reading clears the readiness; the count itself is not needed.
            while (::read(timerFd_, &expirations, sizeof expirations) < 0 && errno == EINTR) {
            }
            runDue();
        });
        // Nothing waits yet: an idle loop need not watch the timer at every turn.
        notifier_->setEnabled(false);
    } else {
        fallback_ = new QTimer(this);
        fallback_->setSingleShot(true);
        fallback_->setTimerType(Qt::PreciseTimer);
        connect(fallback_, &QTimer::timeout, this, &QtScheduler::runDue);
    }
}

QtScheduler::~QtScheduler() {
    if (timerFd_ >= 0) {
        delete notifier_;
        ::close(timerFd_);
    }
}

void QtScheduler::repeat(Duration interval, Task task) {
    auto* timer = new QTimer(this);
    const auto millis = std::max<std::int64_t>(1, toNanos(interval) / 1'000'000);
    timer->setInterval(
        static_cast<int>(std::min<std::int64_t>(millis, std::numeric_limits<int>::max())));
    connect(timer, &QTimer::timeout, this, std::move(task));
    timer->start();
}

void QtScheduler::after(Duration delay, Task task) {
    waiting_.emplace(std::pair{bootNanos() + toNanos(delay), nextSequence_++}, std::move(task));
    arm();
}

void QtScheduler::post(Task task) {
    QMetaObject::invokeMethod(this, std::move(task), Qt::QueuedConnection);
}

void QtScheduler::runDue() {
    const std::int64_t now = bootNanos();
    std::vector<Task> due;
    while (!waiting_.empty() && waiting_.begin()->first.first <= now) {
        due.push_back(std::move(waiting_.begin()->second));
        waiting_.erase(waiting_.begin());
    }
    // Rearm before running: a task may schedule another one.
    arm();
    for (Task& task : due) {
        task();
    }
}

void QtScheduler::arm() {
    if (timerFd_ >= 0) {
        itimerspec spec{};
        if (!waiting_.empty()) {
            const std::int64_t due = std::max<std::int64_t>(1, waiting_.begin()->first.first);
            spec.it_value.tv_sec = static_cast<time_t>(due / nanosPerSecond);
            spec.it_value.tv_nsec = static_cast<long>(due % nanosPerSecond);
        }
        // An absolute time already past fires at once, which is what a task due during sleep
        // needs.
        if (timerfd_settime(timerFd_, TFD_TIMER_ABSTIME, &spec, nullptr) == 0) {
            // A disarmed timer never fires; leaving it out of the loop's watch saves every
            // wake-up, a tick's among them, a look at it.
            notifier_->setEnabled(!waiting_.empty());
            return;
        }
        // The kernel refused the time: wait on the ordinary timer from now on.
        delete notifier_;
        notifier_ = nullptr;
        ::close(timerFd_);
        timerFd_ = -1;
        fallback_ = new QTimer(this);
        fallback_->setSingleShot(true);
        fallback_->setTimerType(Qt::PreciseTimer);
        connect(fallback_, &QTimer::timeout, this, &QtScheduler::runDue);
    }
    if (waiting_.empty()) {
        fallback_->stop();
        return;
    }
    const std::int64_t wait =
        std::max<std::int64_t>(0, waiting_.begin()->first.first - bootNanos());
    fallback_->start(static_cast<int>(
        std::min<std::int64_t>((wait + 999'999) / 1'000'000, std::numeric_limits<int>::max())));
}

} // namespace lullwick
