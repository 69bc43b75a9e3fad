#pragma once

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

/// The tray item's menu: what Lullwick is doing, the switch and the pause, and the ways into
/// the settings window. Holds no state: it is rebuilt from the stores whenever one of them
/// changes and each time it opens.
class MenuContent : public QMenu {
    Q_OBJECT
public:
    /// What the menu's items do outside the stores.
    struct Actions {
        /// Opens the settings window, on the tab when one is given.
        std::function<void(std::optional<SettingsTab>)> showSettings;
        std::function<void()> quit;
    };

    /// `clock` and `calendar` compute the end of a pause chosen now.
    MenuContent(Preferences& preferences, AppMonitor& monitor, RizuLogStore& log,
                SoftwareUpdater& updater, const Clock& clock, const Calendar& calendar,
                Actions actions, QWidget* parent = nullptr);

    /// Builds the items afresh from the stores.
    void rebuild();

    /// The first line of the menu.
    static QString statusLine(const Preferences& preferences, Instant now,
                              const QLocale& locale = QLocale());

private:
    void rebuildSoon();
    QAction* addText(const QString& text);

    Preferences& preferences_;
    AppMonitor& monitor_;
    RizuLogStore& log_;
    SoftwareUpdater& updater_;
    const Clock& clock_;
    const Calendar& calendar_;
    Actions actions_;
    QMenu* pauseMenu_;
    bool rebuildPending_ = false;
};

} // namespace lullwick
