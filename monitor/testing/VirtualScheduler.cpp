// SPDX-License-Identifier: GPL-3.0-or-later
#include "VirtualScheduler.h"

#include <algorithm>
#include <vector>

namespace lullwick {

// Holds timed tasks in a map ordered by due time and then by sequence number, and posted tasks in
// a separate queue. Moving time on takes the earliest event, sets the shared clock to its instant,
// runs it, and empties the posted queue before the next event.
void VirtualScheduler::repeat(Duration interval, Task task) {
    // A non-positive interval would never let time move on.
    const Duration step = std::max(interval, 0.001);
    schedule(clock_.now() + step, Event{std::move(task), step});
}

void VirtualScheduler::after(Duration delay, Task task) {
    // A negative delay counts as zero; the task still waits for the next advance.
    schedule(clock_.now() + std::max(delay, 0.0), Event{std::move(task), std::nullopt});
}

void VirtualScheduler::post(Task task) {
    posted_.push_back(std::move(task));
}

void VirtualScheduler::schedule(Instant due, Event event) {
    events_.emplace(Key{due, nextSequence_++}, std::move(event));
}

void VirtualScheduler::runPosted() {
    while (!posted_.empty()) {
        // Taken off the queue before it runs, so the task may post more or call back in here
        // without running twice.
        Task task = std::move(posted_.front());
        posted_.pop_front();
        task();
    }
}

bool VirtualScheduler::runNextDue(Instant until) {
    if (events_.empty() || events_.begin()->first.first > until) {
        return false;
    }
    auto node = events_.extract(events_.begin());
    const Instant due = node.key().first;
    Event& event = node.mapped();
    // The clock never moves back: if it was set past the due time by hand, the task runs late at
    // the current time.
    if (due > clock_.now()) {
        clock_.set(due);
    }
    if (event.interval) {
        Task task = event.task;
        // Counted from the due time and not from the clock, so repeats do not drift. The next
        // round is scheduled before the task runs, hence ahead of anything the task schedules for
        // the same instant.
        const Instant next = due + *event.interval;
        schedule(next, std::move(event));
        task();
    } else {
        event.task();
    }
    runPosted();
    return true;
}

void VirtualScheduler::advance(Duration seconds) {
    advanceTo(clock_.now() + seconds);
}

void VirtualScheduler::advanceTo(Instant at) {
    runPosted();
    while (runNextDue(at)) {
    }
    if (at > clock_.now()) {
        clock_.set(at);
    }
    runPosted();
}

void VirtualScheduler::sleepSystem(Duration seconds) {
    runPosted();
    const Instant wake = clock_.now() + seconds;
    std::map<Key, Event> shifted;
    std::vector<Event> dueAtWake;
    // Sleeping 20 s from time 0, a repeat due at 5 moves to 25, while a delayed task due at 10
    // runs at 20 and one due at 30 stays at 30.
    for (auto& [key, event] : events_) {
        if (event.interval) {
            shifted.emplace(Key{key.first + seconds, key.second}, std::move(event));
        } else if (key.first <= wake) {
            dueAtWake.push_back(std::move(event));
        } else {
            shifted.emplace(key, std::move(event));
        }
    }
    // The map is replaced before any task runs, so what the tasks schedule goes into the new one
    // and is kept.
    events_ = std::move(shifted);
    clock_.set(wake);
    for (Event& event : dueAtWake) {
        event.task();
        runPosted();
    }
}

std::size_t VirtualScheduler::waitingCount() const {
    return static_cast<std::size_t>(std::count_if(
        events_.begin(), events_.end(), [](const auto& item) { return !item.second.interval; }));
}

std::optional<Instant> VirtualScheduler::nextDue() const {
    // Posted tasks need no time to pass, so they are due now, ahead of any timed event.
    if (!posted_.empty()) {
        return clock_.now();
    }
    if (events_.empty()) {
        return std::nullopt;
    }
    return events_.begin()->first.first;
}

} // namespace lullwick
