// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Instant.h"

#include <functional>

namespace lullwick {

/// Runs work later on the main thread. Tasks are never cancelled: a task that must stop
/// when its owner is gone holds the owner weakly.
class Scheduler {
public:
    using Task = std::function<void()>;

    Scheduler() = default;
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;
    virtual ~Scheduler() = default;

    /// Runs `task` every `interval` seconds from now on, for as long as the scheduler lives.
    virtual void repeat(Duration interval, Task task) = 0;
    /// Runs `task` once, `delay` seconds from now, measured on a clock that keeps counting
    /// while the computer sleeps: a task that fell due during sleep runs at once on wake.
    /// When the sleeping clock cannot be used, the wait falls back to the ordinary timer.
    virtual void after(Duration delay, Task task) = 0;
    /// Runs `task` once, as soon as the work in hand is done (a later turn of the event loop).
    virtual void post(Task task) = 0;
};

} // namespace lullwick
