// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/updater/AppcastUpdater.h"
#include "ui/updater/UpdaterDelegate.h"

#include <QObject>
#include <core/UpdateChannel.h>
#include <functional>

namespace lullwick {

class DefaultsStore;

/// The program's side of the update checker: picks the feed of the chosen channel and turns an
/// update found while the user is busy elsewhere into a quiet reminder (`isUpdatePending`).
class SoftwareUpdater : public QObject, public UpdaterDelegate {
    Q_OBJECT
    Q_PROPERTY(bool isUpdatePending READ isUpdatePending NOTIFY isUpdatePendingChanged)
public:
    /// The feed address of a channel; the channel's own address unless tests point it elsewhere.
    using FeedAddressOf = std::function<QString(UpdateChannel)>;

    static inline const QString betaKey = QStringLiteral("receiveBetaUpdates");

    /// Starts the checker's schedule. `environment.defaults` is the standard defaults store.
    explicit SoftwareUpdater(AppcastUpdater::Environment environment,
                             FeedAddressOf feedAddressOf = {}, QObject* parent = nullptr);

    bool isUpdatePending() const { return isUpdatePending_; }

    /// A check the user asked for; its result appears in the checker's own windows.
    void checkForUpdates();
    bool automaticChecks() const;
    void setAutomaticChecks(bool on);
    /// The channel was switched: forgets an update found on the other channel and lets the next
    /// check come soon, so that it reads the feed of the channel just chosen.
    void restartUpdateCycleSoon();

    AppcastUpdater& controller() { return controller_; }

    /// "receiveBetaUpdates" decides the channel, read at every check.
    QString feedAddress() const override;
    bool supportsGentleScheduledUpdateReminders() const override { return true; }
    /// Only an update that would come up in immediate focus is shown at once.
    bool shouldHandleShowingScheduledUpdate(bool immediateFocus) const override {
        return immediateFocus;
    }
    void willHandleShowingUpdate(bool handleShowingUpdate) override;
    void didReceiveUserAttention() override;
    void willFinishUpdateSession() override;

signals:
    void isUpdatePendingChanged();

private:
    void setUpdatePending(bool pending);

    bool isUpdatePending_ = false;
    DefaultsStore& defaults_;
    FeedAddressOf feedAddressOf_;
    AppcastUpdater controller_;
};

} // namespace lullwick
