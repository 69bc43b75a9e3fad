// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/updater/AppcastItem.h"
#include "ui/updater/FeedReader.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <optional>

namespace lullwick {

class DefaultsStore;
class UpdateDialogs;
class UpdaterDelegate;

/// Checks an RSS update feed once a day and on request, and shows what it found. It only reads
/// the feed and opens the release page in the browser: nothing is downloaded to be installed or
/// run. The request is a plain GET naming Lullwick and its version, nothing more.
class AppcastUpdater : public QObject {
    Q_OBJECT
public:
    /// What the checker needs from its surroundings.
    struct Environment {
        DefaultsStore* defaults = nullptr;
        UpdateDialogs* dialogs = nullptr;
        FeedReader* feedReader = nullptr;
        QString currentVersion;
        /// Whether a Lullwick window has the focus, so that a window of the checker would not
        /// interrupt another program.
        std::function<bool()> isInImmediateFocus;
        /// Opens a release page in the browser.
        std::function<void(const QUrl&)> openUrl;
        /// How long after start the first scheduled check may run at the earliest.
        int startDelayMs = 60 * 1000;
        /// How soon the next check runs after the cycle was reset.
        int shortDelayMs = 5 * 1000;
    };

    /// The defaults keys of the checker's own settings.
    static inline const QString automaticChecksKey = QStringLiteral("automaticallyCheckForUpdates");
    static inline const QString lastCheckKey = QStringLiteral("lastUpdateCheckTime");
    static constexpr qint64 checkIntervalSeconds = 24 * 60 * 60;
    static constexpr qint64 maximumFeedBytes = 2 * 1024 * 1024;

    /// Plain HTTP only reaches this machine (a literal loopback address); everything else must
    /// be HTTPS, without user information.
    static bool isAllowedAddress(const QUrl& url);

    AppcastUpdater(Environment environment, UpdaterDelegate& delegate, QObject* parent = nullptr);

    /// Starts the daily schedule.
    void startUpdater();
    /// A check the user asked for: it reads the feed and its result is always shown. An update
    /// found earlier that waits for the user is shown when the feed cannot be read. While a
    /// window of the checker is open, that window comes to the front instead.
    void checkForUpdates();
    /// The check the schedule runs: an update is shown or left to the program as the delegate
    /// decides, failures and "nothing new" are silent.
    void checkInBackground();

    /// Off until the user turns it on.
    bool automaticallyChecksForUpdates() const;
    void setAutomaticallyChecksForUpdates(bool on);
    /// The next scheduled check runs a few seconds from now (when checks are automatic).
    void resetUpdateCycleAfterShortDelay();
    /// Forgets an update waiting for the user, ending its session; for when it no longer
    /// applies, such as after a switch of the feed.
    void discardWaitingUpdate();

    /// The end of the last check that read the feed; none before the first.
    std::optional<QDateTime> lastUpdateCheckDate() const;
    bool isCheckRunning() const { return reading_; }
    /// Milliseconds until the next scheduled check; none while checks are not automatic.
    std::optional<qint64> msUntilNextCheck() const;

signals:
    /// A check ended, whatever its result.
    void checkFinished();

private:
    enum class Kind { scheduled, userInitiated };

    void begin(Kind kind);
    void finishRead(const FeedAnswer& answer);
    void found(const AppcastItem& item);
    void showUpdate(const AppcastItem& item);
    void failed(const QString& message);
    void endSession();
    void scheduleNextCheck(int earliestMs);

    Environment environment_;
    UpdaterDelegate& delegate_;
    QTimer schedule_;
    bool reading_ = false;
    Kind kind_ = Kind::scheduled;
    /// An update the program was left to remind the user of.
    std::optional<AppcastItem> waitingUpdate_;
    bool showing_ = false;
};

} // namespace lullwick
