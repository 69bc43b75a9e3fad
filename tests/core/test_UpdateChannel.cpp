// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/UpdateChannel.h"

#include <gtest/gtest.h>
#include <unordered_set>

namespace lullwick {
namespace {

// Checks that each channel's feed address is built from the host the build defines, a directory
// shared by both channels and a file name of its own.
TEST(UpdateChannel, FeedsAreHttpsOnTheBuildsHost) {
    const std::string host = LULLWICK_UPDATE_HOST;
    EXPECT_EQ(UpdateChannel(UpdateChannel::stable).feedURL(),
              "https://" + host + "/lullwick/appcast.xml");
    EXPECT_EQ(UpdateChannel(UpdateChannel::beta).feedURL(),
              "https://" + host + "/lullwick/appcast-beta.xml");
}

TEST(UpdateChannel, ChannelsDifferOnlyInTheFileName) {
    std::string stable = UpdateChannel(UpdateChannel::stable).feedURL();
    std::string beta = UpdateChannel(UpdateChannel::beta).feedURL();
    // Keeps the text up to and including the last slash. Without a slash, rfind gives npos, npos +
    // 1 wraps to 0 and the result is empty.
    auto directory = [](const std::string& url) { return url.substr(0, url.rfind('/') + 1); };
    EXPECT_EQ(directory(stable), directory(beta));
    EXPECT_NE(stable, beta);
    std::unordered_set<UpdateChannel> set(UpdateChannel::allCases.begin(),
                                          UpdateChannel::allCases.end());
    EXPECT_EQ(set.size(), 2u);
}

} // namespace
} // namespace lullwick
