#pragma once

#include "ui/app/SettingsContext.h"
#include "ui/settings/SettingsTab.h"

#include <QWidget>

class QLabel;
class QStackedWidget;
class QTabWidget;

namespace lullwick {

class GeneralView;

/// The content of the settings window: the five tabs, the selection kept under "settingsTab"
/// in both directions, and the warnings that stand in for the Apps and Running editors while
/// the saved rules cannot be read.
class SettingsView : public QWidget {
    Q_OBJECT
public:
    static constexpr int contentWidth = 620;
    static constexpr int contentHeight = 440;

    explicit SettingsView(SettingsContext context, QWidget* parent = nullptr);

    /// The tab the defaults store names; Apps when it names none.
    SettingsTab tab() const;
    SettingsTab selectedTab() const;
    QTabWidget* tabs() const { return tabs_; }
    /// Explains in the window why there is no tray item.
    void setTrayUnavailable(bool unavailable);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void followStoredTab();
    void showWarningsIfNeeded();
    void showStoreProblem();

    SettingsContext context_;
    QTabWidget* tabs_;
    QLabel* trayNotice_;
    QLabel* storeNotice_;
    QStackedWidget* appsPage_;
    QStackedWidget* runningPage_;
    bool following_ = false;
};

} // namespace lullwick
