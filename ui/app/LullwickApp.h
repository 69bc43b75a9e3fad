// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "monitor/engine/Preferences.h"
#include "ui/menu/MenuBarImage.h"
#include "ui/settings/SettingsTab.h"
#include "ui/settings/SettingsWindow.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

class QSystemTrayIcon;

namespace lullwick {

class AppLauncher;
class AppMonitor;
class AudioActivity;
class MemoryPressureSource;
class Calendar;
class Clock;
class DefaultsStore;
class LoginItemService;
class MenuContent;
class Notifier;
class QuitNotices;
class RizuLogStore;
class Scheduler;
class SoftwareUpdater;
class TerminalJobs;
class WelcomeWindow;
class Workspace;

/// The program: creates the long-lived objects once, in order, and shows the tray item with
/// its menu and, on request, the settings window.
class LullwickApp : public QObject {
    Q_OBJECT
public:
    /// What the program runs on; every reference outlives the app.
    struct Platform {
        DefaultsStore& defaults;
        Workspace& workspace;
        const Clock& clock;
        Scheduler& scheduler;
        const Calendar& calendar;
        LoginItemService& loginItems;
        Preferences::InstalledDefaults installedDefaults;
        /// Makes the updater; called once, the first time something reads it.
        std::function<std::unique_ptr<SoftwareUpdater>()> makeUpdater;
        std::function<void(const QUrl&)> openUrl;
        /// Ends the program.
        std::function<void()> quit;
        /// The information values of the About tab.
        QVariantMap info;
        /// The sound server's streams; none: sound keeps no app in use.
        AudioActivity* audio = nullptr;
        /// Starts quit apps again from the Log; none: the Log offers no reopening.
        AppLauncher* launcher = nullptr;
        /// A first run's default rules wait for `Preferences::addFirstRunDefaults`.
        Preferences::FirstRunDefaults firstRunDefaults = Preferences::FirstRunDefaults::atLoad;
        /// Tells the user of each quit app; none: quits are only logged.
        Notifier* notifier = nullptr;
        /// The system's memory figures; none: memory is never known to be short.
        MemoryPressureSource* memory = nullptr;
        /// The commands running in apps' terminals; none: no app is kept in use by one.
        const TerminalJobs* terminalJobs = nullptr;
    };

    explicit LullwickApp(Platform platform, QObject* parent = nullptr);
    ~LullwickApp() override;

    /// Makes the tray item, once a tray host is there (Qt settles how it speaks to the tray
    /// when the first item is made), and shows it; a no-tray notice shown before goes away.
    void showTrayItem();
    /// Opens the settings window and says in it that the desktop shows no tray item.
    void showNoTrayNotice();

    Preferences& preferences() const { return *preferences_; }
    RizuLogStore& log() const { return *log_; }
    AppMonitor& monitor() const { return *monitor_; }
    /// Created the first time it is asked for, then kept.
    SoftwareUpdater& updater();
    /// None until `showTrayItem`.
    QSystemTrayIcon* trayIcon() const { return tray_.get(); }
    /// With its items made.
    MenuContent& menu() const;
    /// None until the window is opened, and again once it is closed: it is made at each
    /// opening and deleted when closed, so that its memory comes back.
    SettingsWindow* settingsWindow() const { return window_; }

    /// On a first run (no default rules were added before this start), once: opens the window
    /// that says what Lullwick does and asks for the rule for other apps.
    void welcomeIfFirstRun();
    /// None unless the welcome is open.
    WelcomeWindow* welcomeWindow() const;

    /// Opens the settings window, on `tab` when given (written under "settingsTab" so that the
    /// window follows), and brings it to the front on the next turn of the event loop.
    void showSettings(std::optional<SettingsTab> tab = std::nullopt);

    /// Gives back what the start's passing work left behind: freed heap pages, and the stack
    /// pages its deepest calls touched.
    static void returnStartMemory();

private:
    void updateTrayItem();
    void openSettings();
    /// Gives freed memory back to the system, with the stack pages the window's calls touched,
    /// and drops the pictures and font engines loaded for the window.
    static void returnFreedMemory();

    Platform platform_;
    std::unique_ptr<SoftwareUpdater> updater_;
    std::unique_ptr<Preferences> preferences_;
    std::unique_ptr<RizuLogStore> log_;
    std::unique_ptr<AppMonitor> monitor_;
    std::unique_ptr<MenuContent> menu_;
    std::unique_ptr<QuitNotices> quitNotices_;
    std::unique_ptr<QSystemTrayIcon> tray_;
    QPointer<SettingsWindow> window_;
    QPointer<WelcomeWindow> welcome_;
    bool firstRun_ = false;
    /// A closed window until it is deleted, on the next turn of the event loop.
    QPointer<SettingsWindow> closing_;
    bool trayMissing_ = false;
    std::optional<MenuBarImage> shownImage_;
};

} // namespace lullwick
