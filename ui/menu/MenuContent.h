// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "monitor/workspace/WorkspaceSight.h"
#include "ui/settings/SettingsTab.h"

#include <QLocale>
#include <QMenu>
#include <core/Instant.h>
#include <functional>
#include <optional>

namespace lullwick {

class AppMonitor;
class Calendar;
class Clock;
class Preferences;
class RizuLogStore;
class SoftwareUpdater;
class Workspace;

/// The tray item's menu: what Lullwick is doing, the switch and the pause, and the ways into
/// the settings window. Holds no state: its items are brought up to date from the stores, in
/// place, whenever one of them changes and each time it opens; the tick only while it is open.
/// Its items are made when it is first about to show, or when `makeItems` is called: a menu
/// never opened holds none.
class MenuContent : public QMenu {
    Q_OBJECT
public:
    /// What the menu's items do outside the stores.
    struct Actions {
        /// Opens the settings window, on the tab when one is given.
        std::function<void(std::optional<SettingsTab>)> showSettings;
        std::function<void()> quit;
    };

    /// `clock` and `calendar` compute the end of a pause chosen now; `workspace` tells how much
    /// of the session's apps are seen.
    MenuContent(Preferences& preferences, AppMonitor& monitor, RizuLogStore& log,
                SoftwareUpdater& updater, const Clock& clock, const Calendar& calendar,
                const Workspace& workspace, Actions actions, QWidget* parent = nullptr);

    /// Makes the items, once, up to date with the stores; for a host that reads the menu
    /// without saying first that it is about to show it.
    void makeItems();
    /// Brings the items' texts, states and visibility up to date with the stores.
    void refresh();

    /// The first line of the menu. Where not every app is seen, that is said instead of what
    /// would be tidied; being off, paused or unable to read the rules still comes first.
    /// `memoryShortQuits`, present while memory is short and idle apps are quit sooner for it,
    /// counts the apps asked so far; the line then says so instead of what is tidied.
    static QString statusLine(const Preferences& preferences, Instant now,
                              WorkspaceSight sight = WorkspaceSight::complete,
                              const QLocale& locale = QLocale(),
                              std::optional<std::int64_t> memoryShortQuits = std::nullopt);
    /// The line as of the monitor's latest tick and memory reading.
    static QString statusLine(const Preferences& preferences, const AppMonitor& monitor,
                              WorkspaceSight sight);

private:
    void refreshSoon();
    QAction* addText(const QString& name);
    static void setShown(QAction* action, const QString& text, bool visible);

    Preferences& preferences_;
    AppMonitor& monitor_;
    RizuLogStore& log_;
    SoftwareUpdater& updater_;
    const Clock& clock_;
    const Calendar& calendar_;
    const Workspace& workspace_;
    Actions actions_;
    /// None until the items are made.
    QMenu* pauseMenu_ = nullptr;
    QAction* status_ = nullptr;
    QAction* storeProblem_ = nullptr;
    QAction* lastAction_ = nullptr;
    QAction* freed_ = nullptr;
    QAction* toggle_ = nullptr;
    QAction* resume_ = nullptr;
    QAction* update_ = nullptr;
    bool refreshPending_ = false;
    /// Between its `aboutToShow` and `aboutToHide`, also where a tray host draws it.
    bool open_ = false;
};

} // namespace lullwick
