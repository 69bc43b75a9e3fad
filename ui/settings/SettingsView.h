// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/app/SettingsContext.h"
#include "ui/settings/SettingsTab.h"

#include <QWidget>

class QFrame;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTabWidget;

namespace lullwick {

class GeneralView;

/// The content of the settings window: the five tabs, the selection kept under "settingsTab"
/// in both directions, the warnings that stand in for the Apps and Running editors while the
/// saved rules cannot be read, and notices on what the desktop lacks (a tray, a view of its
/// apps).
class SettingsView : public QWidget {
    Q_OBJECT
public:
    /// The size the window opens at until the user gives it another.
    static constexpr int contentWidth = 620;
    static constexpr int contentHeight = 440;

    explicit SettingsView(SettingsContext context, QWidget* parent = nullptr);

    /// The tab the defaults store names; Apps when it names none.
    SettingsTab tab() const;
    SettingsTab selectedTab() const;
    QTabWidget* tabs() const { return tabs_; }
    /// Explains in the window why there is no tray item.
    void setTrayUnavailable(bool unavailable);
    /// The notice on apps that cannot be seen; hidden while the workspace sees them all.
    QFrame* sightNotice() const { return sightNotice_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void followStoredTab();
    void showWarningsIfNeeded();
    void showStoreProblem();
    void showSight();

    SettingsContext context_;
    QTabWidget* tabs_;
    QLabel* trayNotice_;
    QLabel* storeNotice_;
    QFrame* sightNotice_;
    QLabel* sightText_;
    QPushButton* fixSight_;
    QStackedWidget* appsPage_;
    QStackedWidget* runningPage_;
    bool following_ = false;
};

} // namespace lullwick
