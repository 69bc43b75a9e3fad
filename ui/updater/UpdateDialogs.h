// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/updater/AppcastItem.h"

#include <QString>
#include <functional>

namespace lullwick {

/// The windows of the update checker. None blocks: each answers through its callback once the
/// user has closed it.
class UpdateDialogs {
public:
    UpdateDialogs() = default;
    UpdateDialogs(const UpdateDialogs&) = delete;
    UpdateDialogs& operator=(const UpdateDialogs&) = delete;
    virtual ~UpdateDialogs() = default;

    /// Offers `item`; `done` gets true when the user wants its download page.
    virtual void showUpdateFound(const AppcastItem& item, const QString& currentVersion,
                                 std::function<void(bool openPage)> done) = 0;
    virtual void showUpToDate(const QString& currentVersion, std::function<void()> done) = 0;
    virtual void showCheckFailed(const QString& message, std::function<void()> done) = 0;
    /// Brings the window that is open to the front; nothing when none is.
    virtual void raiseOpen() = 0;
};

} // namespace lullwick
