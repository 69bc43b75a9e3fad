// SPDX-License-Identifier: GPL-3.0-or-later
// The module's one entry point, which the program resolves by name when it first reads the feed.
#include "ui/network/NetworkFeedReader.h"

extern "C" Q_DECL_EXPORT lullwick::FeedReader* lullwickCreateFeedReader() {
    return new lullwick::NetworkFeedReader;
}
