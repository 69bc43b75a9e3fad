// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Instant.h"

namespace lullwick {

/// The current wall-clock instant. Passed in so the engine runs on virtual time in tests.
class Clock {
public:
    Clock() = default;
    Clock(const Clock&) = delete;
    Clock& operator=(const Clock&) = delete;
    virtual ~Clock() = default;

    /// The current instant, with a fraction of a second. Never fails.
    virtual Instant now() const = 0;
};

} // namespace lullwick
