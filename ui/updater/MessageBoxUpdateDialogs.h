// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/updater/UpdateDialogs.h"

#include <QPointer>

class QMessageBox;

namespace lullwick {

/// The update windows as message boxes that leave the event loop running.
class MessageBoxUpdateDialogs : public UpdateDialogs {
public:
    void showUpdateFound(const AppcastItem& item, const QString& currentVersion,
                         std::function<void(bool openPage)> done) override;
    void showUpToDate(const QString& currentVersion, std::function<void()> done) override;
    void showCheckFailed(const QString& message, std::function<void()> done) override;
    void raiseOpen() override;

private:
    void present(QMessageBox* box);

    QPointer<QMessageBox> open_;
};

} // namespace lullwick
