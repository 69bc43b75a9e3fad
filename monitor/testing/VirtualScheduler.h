// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "VirtualClock.h"
#include "monitor/time/Scheduler.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <utility>

namespace lullwick {

/// Virtual time for tests: nothing runs until the test moves the clock on, and then every
/// task that falls due runs at its own instant, in time order (equal times in the order they
/// were scheduled).
class VirtualScheduler final : public Scheduler {
public:
    explicit VirtualScheduler(VirtualClock& clock) : clock_(clock) {}

    void repeat(Duration interval, Task task) override;
    void after(Duration delay, Task task) override;
    void post(Task task) override;

    /// Runs the posted tasks, including those they post in turn.
    void runPosted();
    /// Moves the clock on by `seconds`, running the posted tasks and every task due on the way.
    void advance(Duration seconds);
    /// Moves on to `at`; an instant in the past runs only the posted tasks.
    void advanceTo(Instant at);
    /// The computer sleeps for `seconds`: the wall clock and the sleep-counting clock move on,
    /// repeating timers do not count the time, and delayed tasks that fell due run at wake.
    void sleepSystem(Duration seconds);

    /// Delayed tasks still waiting (not counting repeats and posted tasks).
    std::size_t waitingCount() const;
    std::size_t postedCount() const { return posted_.size(); }
    /// When the next task of any kind is due; none when nothing is scheduled.
    std::optional<Instant> nextDue() const;

private:
    struct Event {
        Task task;
        std::optional<Duration> interval;
    };
    using Key = std::pair<Instant, std::uint64_t>;

    void schedule(Instant due, Event event);
    bool runNextDue(Instant until);

    VirtualClock& clock_;
    std::map<Key, Event> events_;
    std::deque<Task> posted_;
    std::uint64_t nextSequence_ = 0;
};

} // namespace lullwick
