// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/updater/FeedReader.h"

#include <QNetworkAccessManager>

namespace lullwick {

/// Reads the feed with Qt's network access: no cookies, no languages, only the redirects the
/// request allows.
class NetworkFeedReader : public FeedReader {
public:
    void read(const FeedRequest& request, std::function<void(const FeedAnswer&)> done) override;

private:
    QNetworkAccessManager network_;
};

} // namespace lullwick
