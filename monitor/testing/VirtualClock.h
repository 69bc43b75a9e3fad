// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "monitor/time/Clock.h"

namespace lullwick {

/// A clock that stands still until it is set or moved on: the time of the engine's tests.
class VirtualClock final : public Clock {
public:
    explicit VirtualClock(Instant start = Instant{800'000'000.0}) : now_(start) {}

    Instant now() const override { return now_; }
    void set(Instant at) { now_ = at; }
    void advance(Duration seconds) { now_ = now_ + seconds; }

private:
    Instant now_;
};

} // namespace lullwick
