// SPDX-License-Identifier: GPL-3.0-or-later
#include "SystemClock.h"

#include <QDateTime>

namespace lullwick {

// Reads Qt's millisecond count since 1970 and divides as a double, keeping the fraction.
Instant SystemClock::now() const {
    return Instant::fromUnixSeconds(static_cast<double>(QDateTime::currentMSecsSinceEpoch()) /
                                    1000.0);
}

} // namespace lullwick
