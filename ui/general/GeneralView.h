// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/system/LoginItemService.h"

#include <QWidget>
#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;

namespace lullwick {

class DefaultsStore;
class Preferences;
class SoftwareUpdater;

/// The General tab: Open at Login, sound, notices of quits, the update switches and the privacy
/// note. Re-reads the
/// login item and the update settings each time it is shown.
class GeneralView : public QWidget {
    Q_OBJECT
public:
    /// Without `showsUpdates` (a build whose updates come from the distribution) the update
    /// switches are left out.
    GeneralView(SoftwareUpdater& updater, LoginItemService& loginItems, DefaultsStore& defaults,
                Preferences& preferences, bool showsUpdates = true, QWidget* parent = nullptr);

    /// Registers or unregisters the login item and shows the status read back afterwards.
    void setOpenAtLogin(bool on);
    /// Reads the mirrors again from the login-item service, the updater and the defaults.
    void refresh();

    LoginItemService::Status status() const { return status_; }
    std::optional<QString> error() const { return error_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void render();

    SoftwareUpdater& updater_;
    LoginItemService& loginItems_;
    DefaultsStore& defaults_;
    LoginItemService::Status status_;
    std::optional<QString> error_;

    Preferences& preferences_;
    QCheckBox* openAtLogin_;
    QCheckBox* sparesAppsUsingSound_;
    QCheckBox* quitsSoonerWhenMemoryIsShort_;
    QCheckBox* notifiesQuits_;
    QLabel* approvalHint_;
    QPushButton* openLoginItems_;
    QCheckBox* checksAutomatically_;
    QCheckBox* betaUpdates_;
    QLabel* errorLine_;
};

} // namespace lullwick
