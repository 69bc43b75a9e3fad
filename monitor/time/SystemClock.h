// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Clock.h"

namespace lullwick {

/// The system's wall clock, to the millisecond.
class SystemClock final : public Clock {
public:
    Instant now() const override;
};

} // namespace lullwick
