// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace lullwick {

/// What the update checker asks the program, and what it tells it. Called on the main thread.
class UpdaterDelegate {
public:
    UpdaterDelegate() = default;
    UpdaterDelegate(const UpdaterDelegate&) = delete;
    UpdaterDelegate& operator=(const UpdaterDelegate&) = delete;
    virtual ~UpdaterDelegate() = default;

    /// The feed to read, asked at every check.
    virtual QString feedAddress() const = 0;
    /// Whether the program can remind the user of an update that the checker does not show.
    virtual bool supportsGentleScheduledUpdateReminders() const = 0;
    /// Whether the checker should show an update that a scheduled check found itself.
    virtual bool shouldHandleShowingScheduledUpdate(bool immediateFocus) const = 0;
    /// The checker will, or will not, show the update it found.
    virtual void willHandleShowingUpdate(bool handleShowingUpdate) = 0;
    /// The user has seen the update.
    virtual void didReceiveUserAttention() = 0;
    /// The session of one found update, or of one check, is over.
    virtual void willFinishUpdateSession() = 0;
};

} // namespace lullwick
