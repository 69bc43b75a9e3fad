// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/updater/AppcastUpdater.h"

#include "monitor/defaults/DefaultsStore.h"
#include "ui/updater/AppcastFeed.h"
#include "ui/updater/UpdateDialogs.h"
#include "ui/updater/UpdaterDelegate.h"

#include <QCoreApplication>
#include <QPointer>
#include <algorithm>
#include <arpa/inet.h>

namespace lullwick {

namespace {

// Runs an update check as a chain of callbacks: begin starts a feed read, finishRead sorts the
// answer into a found update, a failure or "nothing new", and endSession tells the delegate that
// it is over. A single-shot timer drives the scheduled checks and is armed again after a read or a
// failure while automatic checks are on. Overlap is prevented by reading_ (a request is out),
// showing_ (a window is open) and waitingUpdate_ (a reminder stands). kind_ decides whether a
// result is shown or stays silent.
constexpr int retryAfterFailureMs = 60 * 60 * 1000;
constexpr int transferTimeoutMs = 30 * 1000;

bool isLoopbackLiteral(const QString& host) {
    const QByteArray text = host.toLatin1();
    unsigned char address[16] = {};
    if (inet_pton(AF_INET, text.constData(), address) == 1) {
        return address[0] == 127;
    }
    if (inet_pton(AF_INET6, text.constData(), address) != 1) {
        return false;
    }
    static constexpr unsigned char loopback[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    static constexpr unsigned char mappedPrefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    return std::equal(address, address + 16, loopback) ||
           (std::equal(address, address + 12, mappedPrefix) && address[12] == 127);
}

} // namespace

bool AppcastUpdater::isAllowedAddress(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty()) {
        return false;
    }
    if (url.scheme() == u"https") {
        return true;
    }
    return url.scheme() == u"http" && isLoopbackLiteral(url.host());
}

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
    environment_.defaults->setBool(automaticChecksKey, on);
    // Reads the value just stored: off stops the timer, on arms it, at least startDelayMs away
    // even when a check is overdue.
    scheduleNextCheck(environment_.startDelayMs);
}

void AppcastUpdater::resetUpdateCycleAfterShortDelay() {
    if (automaticallyChecksForUpdates()) {
        // Restarting the timer replaces the pending time and ignores the last check's date, so a
        // check made minutes ago does not delay this one.
        schedule_.start(environment_.shortDelayMs);
    }
}

void AppcastUpdater::discardWaitingUpdate() {
    if (waitingUpdate_) {
        waitingUpdate_.reset();
        endSession();
    }
}

std::optional<QDateTime> AppcastUpdater::lastUpdateCheckDate() const {
    const QVariant value = environment_.defaults->object(lastCheckKey);
    // A stored value of another type counts as no earlier check, which makes the next one due.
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

void AppcastUpdater::scheduleNextCheck(int earliestMs) {
    if (!automaticallyChecksForUpdates()) {
        schedule_.stop();
        return;
    }
    // Stays 0 without an earlier check, so that earliestMs decides. A check 20 hours ago leaves 4
    // hours; one 30 hours ago is clamped to 24 and leaves 0.
    qint64 delayMs = 0;
    if (const auto last = lastUpdateCheckDate()) {
        const qint64 sinceLast = last->msecsTo(QDateTime::currentDateTimeUtc());
        // A last check "in the future" (the clock was set back) counts as just now.
        delayMs = checkIntervalSeconds * 1000 -
                  std::clamp<qint64>(sinceLast, 0, checkIntervalSeconds * 1000);
    }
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
    if (kind == Kind::scheduled && (reading_ || showing_ || waitingUpdate_)) {
        // Waits an hour at the earliest: with the last check over a day ago the retry comes in one
        // hour, with one 2 hours ago in 22.
        scheduleNextCheck(std::max(environment_.startDelayMs, retryAfterFailureMs));
    }
    if (reading_) {
        // The user asked while a scheduled check runs: its result is shown to them.
        if (kind == Kind::userInitiated) {
            // Only this direction is allowed: a scheduled check never turns a user's running check
            // silent.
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
    // Must be set before failed or finishRead runs, since both paths read it to choose between a
    // window and silence.
    kind_ = kind;
    const QUrl address(delegate_.feedAddress());
    if (!isAllowedAddress(address)) {
        // No request goes out here, so finishRead will not run and checkFinished has to be emitted
        // on the spot.
        failed(tr("The update feed address is not a secure (HTTPS) address."));
        emit checkFinished();
        return;
    }
    FeedRequest request;
    request.address = address;
    request.userAgent = QStringLiteral("Lullwick/%1").arg(environment_.currentVersion);
    request.maximumBytes = maximumFeedBytes;
    request.transferTimeoutMs = transferTimeoutMs;
    // Redirect targets are held to the same rule as the feed address itself.
    request.mayFollow = &AppcastUpdater::isAllowedAddress;
    reading_ = true;
    // The answer arrives later, when the updater may already be destroyed; the guarded pointer
    // then drops it.
    QPointer<AppcastUpdater> self(this);
    environment_.feedReader->read(request, [self](const FeedAnswer& answer) {
        if (self) {
            self->finishRead(answer);
        }
    });
}

void AppcastUpdater::finishRead(const FeedAnswer& answer) {
    reading_ = false;
    switch (answer.outcome) {
    case FeedAnswer::Outcome::refused:
        failed(tr("The update server sent an answer that Lullwick does not accept."));
        break;
    case FeedAnswer::Outcome::failedStatus:
        failed(tr("The update server answered with status %1.").arg(answer.status));
        break;
    case FeedAnswer::Outcome::unreachable:
        failed(tr("The update server could not be reached: %1").arg(answer.error));
        break;
    case FeedAnswer::Outcome::read: {
        const auto items = AppcastFeed::parse(answer.body);
        if (!items) {
            failed(items.error());
        } else {
            // Stored only once the feed has parsed, so failures do not count as checks. It must
            // precede scheduleNextCheck, which reads it: the old date could make the next check
            // due again after startDelayMs instead of a day.
            environment_.defaults->setObject(lastCheckKey, QDateTime::currentDateTimeUtc());
            scheduleNextCheck(environment_.startDelayMs);
            if (const auto newest = AppcastFeed::newestAfter(*items, environment_.currentVersion)) {
                found(*newest);
            } else if (kind_ == Kind::userInitiated) {
                // The release the reminder named is no longer offered.
                waitingUpdate_.reset();
                showing_ = true;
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
        break;
    }
    }
    // Marks the end of the read, not of the session: a result window may still be open or a
    // reminder waiting.
    emit checkFinished();
}

void AppcastUpdater::found(const AppcastItem& item) {
    // Stays true for a check the user asked for, so the delegate is consulted only about scheduled
    // ones.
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
        // The session is left open, because ending it would tell the delegate to drop the reminder
        // it has just been given.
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
                                              // Cleared before the session ends; while it is set,
                                              // begin starts no new read.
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
        // Replaces the daily time with an hourly retry and leaves the last check's date alone.
        schedule_.start(retryAfterFailureMs);
    }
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
