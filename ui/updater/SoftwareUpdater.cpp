// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/updater/SoftwareUpdater.h"

#include "monitor/defaults/DefaultsStore.h"
#include "ui/app/BuildInfo.h"

namespace lullwick {

// Stands between the program and the checker: requests go to controller_, which calls back through
// the delegate methods for the feed address and the reminder state. environment.defaults must not
// be null, and defaults_ is bound before the environment is moved into controller_.
SoftwareUpdater::SoftwareUpdater(AppcastUpdater::Environment environment,
                                 FeedAddressOf feedAddressOf, QObject* parent)
    : QObject(parent), defaults_(*environment.defaults), feedAddressOf_(std::move(feedAddressOf)),
      controller_(std::move(environment), *this, this) {
    // Without its own updates the build never checks on a schedule, whatever an earlier
    // build stored.
    if (BuildInfo::hasUpdater()) {
        controller_.startUpdater();
    }
}

void SoftwareUpdater::checkForUpdates() {
    controller_.checkForUpdates();
}

bool SoftwareUpdater::automaticChecks() const {
    return controller_.automaticallyChecksForUpdates();
}

void SoftwareUpdater::setAutomaticChecks(bool on) {
    controller_.setAutomaticallyChecksForUpdates(on);
}

void SoftwareUpdater::restartUpdateCycleSoon() {
    // An update found on the other channel is none the user asked for.
    controller_.discardWaitingUpdate();
    // Has no effect while automatic checks are off; the new channel is then read at the user's
    // next check.
    controller_.resetUpdateCycleAfterShortDelay();
}

QString SoftwareUpdater::feedAddress() const {
    const UpdateChannel channel =
        defaults_.boolValue(betaKey) ? UpdateChannel::beta : UpdateChannel::stable;
    // A supplied function replaces the address of both channels.
    if (feedAddressOf_) {
        return feedAddressOf_(channel);
    }
    return QString::fromStdString(channel.feedURL());
}

void SoftwareUpdater::willHandleShowingUpdate(bool handleShowingUpdate) {
    if (!handleShowingUpdate) {
        setUpdatePending(true);
    }
}

void SoftwareUpdater::didReceiveUserAttention() {
    setUpdatePending(false);
}

void SoftwareUpdater::willFinishUpdateSession() {
    // Needed for discardWaitingUpdate, which ends a session without any window having been shown.
    setUpdatePending(false);
}

void SoftwareUpdater::setUpdatePending(bool pending) {
    // Attention and session end often clear the flag twice in a row; the signal goes out only on a
    // real change.
    if (pending != isUpdatePending_) {
        isUpdatePending_ = pending;
        emit isUpdatePendingChanged();
    }
}

} // namespace lullwick
