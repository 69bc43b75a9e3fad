// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <functional>

namespace lullwick {

/// One read of the update feed: a plain GET, and what the reader may follow or accept.
struct FeedRequest {
    QUrl address;
    QString userAgent;
    /// A longer answer is refused as it arrives.
    qint64 maximumBytes = 0;
    int transferTimeoutMs = 0;
    /// Whether a redirect to that address may be followed; one that may not is refused.
    std::function<bool(const QUrl&)> mayFollow;
};

/// What a read of the feed gave.
struct FeedAnswer {
    enum class Outcome {
        /// `body` holds the feed.
        read,
        /// The answer was too long, or redirected where it may not go.
        refused,
        /// The server answered with `status`, which is not a success.
        failedStatus,
        /// No answer came; `error` says why.
        unreachable,
    };
    Outcome outcome = Outcome::unreachable;
    int status = 0;
    QString error;
    QByteArray body;
};

/// Reads the update feed over the network.
class FeedReader {
public:
    virtual ~FeedReader() = default;
    /// Starts a read. `done` is called once, from the event loop, unless the reader ends first.
    virtual void read(const FeedRequest& request, std::function<void(const FeedAnswer&)> done) = 0;
};

} // namespace lullwick
