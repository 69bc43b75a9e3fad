// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/network/NetworkFeedReader.h"

#include <QNetworkReply>
#include <QNetworkRequest>

namespace lullwick {

namespace {

// Fetches the feed with one GET and reports how it ended as a single answer. The redirect and size
// checks mark the reply as refused and abort it; an aborted reply still emits finished, so a
// refusal takes the same way out as every other ending, and the caller's function is run from that
// one handler.
const char* const refusedProperty = "lullwickRefused";

FeedAnswer answerOf(QNetworkReply& reply) {
    FeedAnswer answer;
    // Without an HTTP status this is 0, so a connection that never got an answer passes the status
    // test below and is told apart by its error.
    answer.status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Asked first, as an aborted reply also carries an error and may already have a status such as
    // 200.
    if (reply.property(refusedProperty).toBool()) {
        answer.outcome = FeedAnswer::Outcome::refused;
    } else if (answer.status != 0 && (answer.status < 200 || answer.status > 299)) {
        answer.outcome = FeedAnswer::Outcome::failedStatus;
    } else if (reply.error() != QNetworkReply::NoError) {
        answer.outcome = FeedAnswer::Outcome::unreachable;
        answer.error = reply.errorString();
    } else {
        answer.outcome = FeedAnswer::Outcome::read;
        answer.body = reply.readAll();
    }
    return answer;
}

} // namespace

void NetworkFeedReader::read(const FeedRequest& request,
                             std::function<void(const FeedAnswer&)> done) {
    QNetworkRequest get(request.address);
    get.setHeader(QNetworkRequest::UserAgentHeader, request.userAgent);
    // Qt would otherwise send the user's languages along.
    get.setRawHeader("Accept-Language", "*");
    get.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    get.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    // Under this policy Qt holds each redirect until redirectAllowed is emitted.
    get.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                     QNetworkRequest::UserVerifiedRedirectPolicy);
    get.setTransferTimeout(request.transferTimeoutMs);
    QNetworkReply* reply = network_.get(get);
    QObject::connect(reply, &QNetworkReply::redirected, reply,
                     [reply, mayFollow = request.mayFollow](const QUrl& target) {
                         if (mayFollow && mayFollow(target)) {
                             emit reply->redirectAllowed();
                         } else {
                             // Set before the abort, which may run the finished handler at once.
                             reply->setProperty(refusedProperty, true);
                             reply->abort();
                         }
                     });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [reply, limit = request.maximumBytes](qint64 received, qint64) {
                         if (received > limit) {
                             reply->setProperty(refusedProperty, true);
                             reply->abort();
                         }
                     });
    // Tied to the reply, so a reader that ends first calls nobody.
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, done = std::move(done)] {
        // Deletion waits for the event loop, so the reply can still be read on the next line.
        reply->deleteLater();
        done(answerOf(*reply));
    });
}

} // namespace lullwick
