// SPDX-License-Identifier: GPL-3.0-or-later
#include "FreedMemory.h"

#include <limits>

namespace lullwick {

void FreedMemory::addQuit(std::uint64_t quitBytes, Instant at) {
    // A stored total may sit anywhere in its range; wrapping would turn a huge total into a tiny
    // one, and for `apps` it would be undefined.
    constexpr auto maxBytes = std::numeric_limits<std::uint64_t>::max();
    bytes = quitBytes > maxBytes - bytes ? maxBytes : bytes + quitBytes;
    if (apps < std::numeric_limits<std::int64_t>::max()) {
        ++apps;
    }
    if (!since) {
        since = at;
    }
}

} // namespace lullwick
