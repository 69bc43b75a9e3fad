// SPDX-License-Identifier: GPL-3.0-or-later
#include "UpdateChannel.h"

#ifndef LULLWICK_UPDATE_HOST
#error "LULLWICK_UPDATE_HOST names the host of the update feeds; the build sets it."
#endif

namespace lullwick {

// Builds the feed address from the build's host and a path for each channel. A value outside the
// enum falls through to the stable feed.
std::string UpdateChannel::feedURL() const {
    std::string address = std::string("https://") + LULLWICK_UPDATE_HOST;
    switch (value_) {
    case stable:
        return address + "/lullwick/appcast.xml";
    case beta:
        return address + "/lullwick/appcast-beta.xml";
    }
    return address + "/lullwick/appcast.xml";
}

} // namespace lullwick
