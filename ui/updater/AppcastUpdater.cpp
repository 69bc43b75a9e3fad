// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/updater/AppcastUpdater.h"

#include "ui/updater/AppcastFeed.h"
#include "ui/updater/UpdateDialogs.h"
#include "ui/updater/UpdaterDelegate.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <monitor/defaults/DefaultsStore.h>

namespace lullwick {

namespace {

// Runs update checks from a timer or on request, one at a time, and turns the result into a
// window, a reminder or silence. begin() sends the request, finishReply() judges the answer, and
// found() or failed() decides what the user sees; closing a window ends the session. reply_,
// showing_ and waitingUpdate_ tell whether a request, a window or a reminder is outstanding, and
// so what a new check may do. While automatic checks are on, success and failure both set the
// single-shot timer again.
constexpr int retryAfterFailureMs = 60 * 60 * 1000;
// Qt applies this to a stall, not to the whole transfer: thirty seconds without any data abort the
// request.
constexpr int transferTimeoutMs = 30 * 1000;

// Plain HTTP only reaches this machine; everything else must be HTTPS.
bool isAllowedAddress(const QUrl& url) {
    // An address with a user name or password in it is refused even over HTTPS.
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty()) {
        return false;
    }
    if (url.scheme() == u"https") {
        return true;
    }
    return url.scheme() == u"http" && QHostAddress(url.host()).isLoopback();
}

} // namespace

// Sets up the timer without starting it. The delegate is held by reference and has to outlive this
// object.
AppcastUpdater::AppcastUpdater(Environment environment, UpdaterDelegate& delegate, QObject* parent)
    : QObject(parent), environment_(std::move(environment)), delegate_(delegate) {
    schedule_.setSingleShot(true);
    connect(&schedule_, &QTimer::timeout, this, &AppcastUpdater::checkInBackground);
}

void AppcastUpdater::startUpdater() {
    scheduleNextCheck(environment_.startDelayMs);
}

bool AppcastUpdater::automaticallyChecksForUpdates() const {
    return environment_.defaults->boolValue(automaticChecksKey);
}

void AppcastUpdater::setAutomaticallyChecksForUpdates(bool on) {
    // Stored first, because scheduleNextCheck() reads the setting back. Switching off stops the
    // timer but lets a running request finish.
    environment_.defaults->setBool(automaticChecksKey, on);
    scheduleNextCheck(environment_.startDelayMs);
}

void AppcastUpdater::resetUpdateCycleAfterShortDelay() {
    if (automaticallyChecksForUpdates()) {
        // Goes around scheduleNextCheck(), so a check made an hour ago does not delay this one.
        schedule_.start(environment_.shortDelayMs);
    }
}

void AppcastUpdater::discardWaitingUpdate() {
    // The session ends here only if a reminder was waiting; that of an open window ends when the
    // window closes.
    if (waitingUpdate_) {
        waitingUpdate_.reset();
        endSession();
    }
}

std::optional<QDateTime> AppcastUpdater::lastUpdateCheckDate() const {
    const QVariant value = environment_.defaults->object(lastCheckKey);
    // A stored value of another type counts as no check at all, which makes the next one due at
    // once.
    if (value.typeId() != QMetaType::QDateTime || !value.toDateTime().isValid()) {
        return std::nullopt;
    }
    return value.toDateTime();
}

std::optional<qint64> AppcastUpdater::msUntilNextCheck() const {
    if (!schedule_.isActive()) {
        return std::nullopt;
    }
    return std::max(schedule_.remainingTime(), 0);
}

// Sets the timer to the rest of the daily interval, but to no less than `earliestMs`. With
// `earliestMs` at 60000, a check 20 hours ago gives 4 hours, and one 30 hours ago, or none, gives
// one minute.
void AppcastUpdater::scheduleNextCheck(int earliestMs) {
    if (!automaticallyChecksForUpdates()) {
        schedule_.stop();
        return;
    }
    qint64 delayMs = 0;
    if (const auto last = lastUpdateCheckDate()) {
        const qint64 sinceLast = last->msecsTo(QDateTime::currentDateTimeUtc());
        // A last check "in the future" (the clock was set back) counts as just now.
        delayMs = checkIntervalSeconds * 1000 -
                  std::clamp<qint64>(sinceLast, 0, checkIntervalSeconds * 1000);
    }
    // The result fits an int: a full day is 86,400,000 ms.
    schedule_.start(static_cast<int>(std::max<qint64>(delayMs, earliestMs)));
}

void AppcastUpdater::checkForUpdates() {
    begin(Kind::userInitiated);
}

void AppcastUpdater::checkInBackground() {
    begin(Kind::scheduled);
}

void AppcastUpdater::begin(Kind kind) {
    // The schedule is single-shot: a check skipped because another one or a window is still
    // busy would otherwise be the last one of the session.
    if (kind == Kind::scheduled && (reply_ || showing_ || waitingUpdate_)) {
        // At least an hour, or longer if more of the daily interval is left.
        scheduleNextCheck(std::max(environment_.startDelayMs, retryAfterFailureMs));
    }
    if (reply_) {
        // The user asked while a scheduled check runs: its result is shown to them.
        if (kind == Kind::userInitiated) {
            kind_ = kind;
        }
        return;
    }
    if (showing_) {
        if (kind == Kind::userInitiated) {
            environment_.dialogs->raiseOpen();
        }
        return;
    }
    // A reminder stands until the user asks; their check reads the feed again.
    if (waitingUpdate_ && kind == Kind::scheduled) {
        return;
    }
    // Set before the address is tested, because failed() uses it to choose between a window and
    // silence.
    kind_ = kind;
    // Asked for at each check, so a changed feed applies from the next request on.
    const QUrl address(delegate_.feedAddress());
    if (!isAllowedAddress(address)) {
        failed(tr("The update feed address is not a secure (HTTPS) address."));
        emit checkFinished();
        return;
    }
    QNetworkRequest request(address);
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QStringLiteral("Lullwick/%1").arg(environment_.currentVersion));
    // Qt would otherwise send the user's languages along.
    request.setRawHeader("Accept-Language", "*");
    // Cookies are neither sent nor stored.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    // With this policy Qt holds each redirect until redirectAllowed() is emitted, so every hop
    // passes the same address test as the feed itself.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setTransferTimeout(transferTimeoutMs);
    QNetworkReply* reply = environment_.network->get(request);
    reply_ = reply;
    connect(reply, &QNetworkReply::redirected, reply, [reply](const QUrl& target) {
        if (isAllowedAddress(target)) {
            emit reply->redirectAllowed();
        } else {
            // Marked before abort(), which can emit finished() at once; finishReply() needs the
            // mark to tell a refusal from a network error.
            reply->setProperty("lullwickRefused", true);
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        // Stops an oversized answer while it is still arriving; exactly 2 MiB is accepted.
        if (received > maximumFeedBytes) {
            reply->setProperty("lullwickRefused", true);
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { finishReply(reply); });
}

void AppcastUpdater::finishReply(QNetworkReply* reply) {
    // Deleted later, since this runs inside the reply's own signal and still reads from it.
    reply->deleteLater();
    // Cleared early, so that listeners to checkFinished() see no running check.
    reply_ = nullptr;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // The order picks the clearest message: a refused reply also carries an abort error, and a 404
    // also counts as a network error. A status of 0 means that no HTTP answer came.
    if (reply->property("lullwickRefused").toBool()) {
        failed(tr("The update server sent an answer that Lullwick does not accept."));
    } else if (status != 0 && (status < 200 || status > 299)) {
        failed(tr("The update server answered with status %1.").arg(status));
    } else if (reply->error() != QNetworkReply::NoError) {
        failed(tr("The update server could not be reached: %1").arg(reply->errorString()));
    } else {
        const auto items = AppcastFeed::parse(reply->readAll());
        if (!items) {
            failed(items.error());
        } else {
            // Stored before scheduling, which counts the next day from this date. Failed checks
            // leave it alone.
            environment_.defaults->setObject(lastCheckKey, QDateTime::currentDateTimeUtc());
            scheduleNextCheck(environment_.startDelayMs);
            if (const auto newest = AppcastFeed::newestAfter(*items, environment_.currentVersion)) {
                found(*newest);
            } else if (kind_ == Kind::userInitiated) {
                // The release the reminder named is no longer offered.
                waitingUpdate_.reset();
                showing_ = true;
                // The window may outlive this object; the guarded pointer then turns its callback
                // into nothing.
                QPointer<AppcastUpdater> self(this);
                environment_.dialogs->showUpToDate(environment_.currentVersion, [self] {
                    if (self) {
                        self->showing_ = false;
                        self->endSession();
                    }
                });
            } else {
                endSession();
            }
        }
    }
    emit checkFinished();
}

void AppcastUpdater::found(const AppcastItem& item) {
    // Stays true for a check by the user, so the delegate can only hold back a scheduled find.
    bool handleShowing = true;
    if (kind_ == Kind::scheduled && delegate_.supportsGentleScheduledUpdateReminders()) {
        const bool immediateFocus =
            environment_.isInImmediateFocus && environment_.isInImmediateFocus();
        handleShowing = delegate_.shouldHandleShowingScheduledUpdate(immediateFocus);
    }
    delegate_.willHandleShowingUpdate(handleShowing);
    if (handleShowing) {
        showUpdate(item);
    } else {
        // The session stays open with the reminder, until a check by the user or
        // discardWaitingUpdate() settles it.
        waitingUpdate_ = item;
    }
}

void AppcastUpdater::showUpdate(const AppcastItem& item) {
    // `item` may be the waiting update, which is cleared here.
    const AppcastItem shown = item;
    waitingUpdate_.reset();
    showing_ = true;
    QPointer<AppcastUpdater> self(this);
    const QUrl page = shown.downloadPage;
    environment_.dialogs->showUpdateFound(shown, environment_.currentVersion,
                                          [self, page](bool openPage) {
                                              if (!self) {
                                                  return;
                                              }
                                              // Cleared before the page opens and the session
                                              // ends, so that a check started from either is not
                                              // turned away.
                                              self->showing_ = false;
                                              if (openPage && self->environment_.openUrl) {
                                                  self->environment_.openUrl(page);
                                              }
                                              self->endSession();
                                          });
    delegate_.didReceiveUserAttention();
}

void AppcastUpdater::failed(const QString& message) {
    if (automaticallyChecksForUpdates()) {
        // Replaces the daily wait, as the last successful check may be long ago or missing.
        schedule_.start(retryAfterFailureMs);
    }
    // kind_ may have changed since the request began: a scheduled check that the user joined
    // reports its failure.
    if (kind_ != Kind::userInitiated) {
        endSession();
        return;
    }
    // What the user asked about is known from an earlier check, even if the feed is out of reach.
    if (waitingUpdate_) {
        showUpdate(*waitingUpdate_);
        return;
    }
    showing_ = true;
    QPointer<AppcastUpdater> self(this);
    environment_.dialogs->showCheckFailed(message, [self] {
        if (self) {
            self->showing_ = false;
            self->endSession();
        }
    });
}

void AppcastUpdater::endSession() {
    delegate_.willFinishUpdateSession();
}

} // namespace lullwick
