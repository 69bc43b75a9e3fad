// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/app/LullwickApp.h"

#include "monitor/defaults/DefaultsStore.h"
#include "monitor/engine/AppMonitor.h"
#include "monitor/engine/RizuLogStore.h"
#include "monitor/workspace/Workspace.h"
#include "ui/app/Resources.h"
#include "ui/log/QuitNotices.h"
#include "ui/menu/MenuBarImage.h"
#include "ui/menu/MenuContent.h"
#include "ui/settings/SettingsView.h"
#include "ui/settings/SettingsWindow.h"
#include "ui/system/WindowActivation.h"
#include "ui/updater/SoftwareUpdater.h"
#include "ui/welcome/WelcomeWindow.h"

#include <QApplication>
#include <QFont>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmapCache>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>
#ifdef __GLIBC__
#include <array>
#include <cstdlib>
#include <malloc.h>
#endif
#ifdef __linux__
#include <cstdint>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace lullwick {

namespace {

// Stored by the preferences once a first run's default rules are in.
const QString firstRunMark = QStringLiteral("defaultRulesAdded");
// The first run's welcome was shown; it is shown once.
const QString welcomedKey = QStringLiteral("welcomeShown");

#ifdef __GLIBC__
// glibc keeps the last few blocks freed of each small size (seven of each, up to about 1 KiB)
// aside for the next request of that size, outside its free lists. Those a closed window left
// lie scattered over its pages and keep them, as they cannot join their free neighbours.
// Taking them and putting back as many taken from the free lists instead lets them join, so
// that the trim can give those pages back. The blocks are held through volatile places, so
// that no compiler drops the requests as unused.
void unpinFreedBlocks() {
    constexpr std::size_t kKeptPerSize = 7;
    constexpr std::size_t kLargestKept = 1032;
    constexpr std::size_t kSizeStep = 16;
    for (std::size_t size = 24; size <= kLargestKept; size += kSizeStep) {
        std::array<void* volatile, kKeptPerSize> kept{};
        std::array<void* volatile, kKeptPerSize> replacements{};
        for (auto& block : kept) {
            block = std::malloc(size);
        }
        for (auto& block : replacements) {
            block = std::malloc(size);
        }
        for (auto& block : replacements) {
            std::free(block);
        }
        for (auto& block : kept) {
            std::free(block);
        }
    }
}
#endif

#ifdef __linux__
// Building and drawing a window goes deep into the stack, and the pages it touched stay with the
// program. Below the frame running now they hold nothing; touched again they come back zeroed.
void releaseUnusedStack() {
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0) {
        return;
    }
    void* lowest = nullptr;
    std::size_t size = 0;
    const bool known = pthread_attr_getstack(&attributes, &lowest, &size) == 0;
    pthread_attr_destroy(&attributes);
    const long page = sysconf(_SC_PAGESIZE);
    if (!known || page <= 0) {
        return;
    }
    // A few pages under this frame are left for the calls made from here.
    constexpr std::uintptr_t kKept = 16 * 1024;
    volatile char here = 0;
    const auto low = reinterpret_cast<std::uintptr_t>(lowest);
    const auto current = reinterpret_cast<std::uintptr_t>(&here);
    // Only the stack this runs on, and only below this frame.
    if (current < low || current - low >= size) {
        return;
    }
    const std::uintptr_t below = (current - kKept) & ~static_cast<std::uintptr_t>(page - 1);
    if (below > low) {
        // The main thread's stack is reported down to its size limit, below what is mapped;
        // that part is passed over.
        madvise(lowest, below - low, MADV_DONTNEED);
    }
}
#endif

} // namespace

LullwickApp::LullwickApp(Platform platform, QObject* parent)
    : QObject(parent), platform_(std::move(platform)) {
    loadResources();
    // Read before the preferences load, which mark the default rules added.
    firstRun_ = !platform_.defaults.object(firstRunMark).isValid();
    // The updater is only made when first read (`updater()`); the order of the rest matters:
    // the monitor's first tick reads both stores.
    preferences_ = std::make_unique<Preferences>(platform_.defaults, platform_.installedDefaults,
                                                 platform_.firstRunDefaults);
    log_ = std::make_unique<RizuLogStore>(platform_.defaults, platform_.clock);
    monitor_ = std::make_unique<AppMonitor>(*preferences_, *log_, platform_.workspace,
                                            platform_.clock, platform_.scheduler, platform_.audio);
    if (platform_.memory != nullptr) {
        monitor_->watchMemory(platform_.memory);
    }
    monitor_->setTerminalJobs(platform_.terminalJobs);

    if (platform_.notifier != nullptr) {
        quitNotices_ = std::make_unique<QuitNotices>(*log_, platform_.defaults, platform_.workspace,
                                                     *platform_.notifier, platform_.launcher);
    }
    menu_ = std::make_unique<MenuContent>(
        *preferences_, *monitor_, *log_, updater(), platform_.clock, platform_.calendar,
        platform_.workspace,
        MenuContent::Actions{[this](std::optional<SettingsTab> tab) { showSettings(tab); },
                             [this] {
                                 if (platform_.quit) {
                                     platform_.quit();
                                 }
                             }});
    connect(preferences_.get(), &Preferences::isEnabledChanged, this, &LullwickApp::updateTrayItem);
    connect(preferences_.get(), &Preferences::pausedUntilChanged, this,
            &LullwickApp::updateTrayItem);
    // Time alone changes the icon and the tooltip only by ending a pause; whatever else they
    // show has a report of its own.
    connect(monitor_.get(), &AppMonitor::nowChanged, this, [this] {
        if (preferences_->pausedUntil()) {
            updateTrayItem();
        }
    });
    connect(preferences_.get(), &Preferences::quitsSoonerWhenMemoryIsShortChanged, this,
            &LullwickApp::updateTrayItem);
    connect(monitor_.get(), &AppMonitor::memoryChanged, this, &LullwickApp::updateTrayItem);
    connect(updater_.get(), &SoftwareUpdater::isUpdatePendingChanged, this,
            &LullwickApp::updateTrayItem);
    // The tooltip carries the menu's status line, which the rules and the sight change too.
    connect(preferences_.get(), &Preferences::rulesChanged, this, &LullwickApp::updateTrayItem);
    connect(preferences_.get(), &Preferences::otherAppsChanged, this, &LullwickApp::updateTrayItem);
    connect(&platform_.workspace, &Workspace::sightChanged, this, &LullwickApp::updateTrayItem);
}

LullwickApp::~LullwickApp() {
    // The windows refer to the stores; they go first.
    delete welcome_.data();
    delete window_.data();
    delete closing_.data();
    tray_.reset();
    menu_.reset();
    quitNotices_.reset();
}

MenuContent& LullwickApp::menu() const {
    menu_->makeItems();
    return *menu_;
}

// Every caller gets the same updater. `makeUpdater` has to return one, since the result is used
// without a check.
SoftwareUpdater& LullwickApp::updater() {
    if (!updater_) {
        updater_ = platform_.makeUpdater();
    }
    return *updater_;
}

void LullwickApp::showTrayItem() {
    if (!tray_) {
        tray_ = std::make_unique<QSystemTrayIcon>();
        tray_->setContextMenu(menu_.get());
        // Over StatusNotifierItem the menu is handed to the host, which may read it without
        // saying first that it shows it; an X11 tray pops it up, so it is made then.
        if (menu_->platformMenu() != nullptr) {
            menu_->makeItems();
        }
        // A left click opens the menu too, as a tray item with only a menu should.
        connect(tray_.get(), &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason reason) {
                    if (reason == QSystemTrayIcon::Trigger) {
                        menu_->popup(QCursor::pos());
                    }
                });
        shownImage_.reset();
        updateTrayItem();
    }
    tray_->show();
    trayMissing_ = false;
    if (window_) {
        window_->view().setTrayUnavailable(false);
    }
}

void LullwickApp::showNoTrayNotice() {
    // Set before the window opens, because `openSettings` passes the flag to a window it creates.
    trayMissing_ = true;
    showSettings();
}

void LullwickApp::updateTrayItem() {
    if (!tray_) {
        return;
    }
    const MenuBarImage image = MenuBarImages::choose(
        updater().isUpdatePending(), preferences_->isEnabled(), preferences_->hasUnreadableRules(),
        preferences_->pausedUntil(), monitor_->now());
    // Every tick asks; setting the icon or the tooltip again resends it to the tray.
    if (image != shownImage_) {
        shownImage_ = image;
        tray_->setIcon(MenuBarImages::icon(image));
    }
    const QString tip =
        MenuBarImages::accessibilityLabel(updater().isUpdatePending()) + QLatin1Char('\n') +
        MenuContent::statusLine(*preferences_, *monitor_, platform_.workspace.sight());
    if (tip != tray_->toolTip()) {
        tray_->setToolTip(tip);
    }
}

void LullwickApp::openSettings() {
    if (!window_) {
        // Set with the first window rather than at start: drawing it loads the SVG plugin,
        // and an XEmbed tray's own window would take it too.
        if (QApplication::windowIcon().isNull()) {
            QApplication::setWindowIcon(QIcon(QStringLiteral(":/app.lullwick.Lullwick.svg")));
        }
        window_ = new SettingsWindow(SettingsContext{platform_.defaults, *preferences_, *monitor_,
                                                     *log_, updater(), platform_.loginItems,
                                                     platform_.workspace, platform_.info,
                                                     platform_.openUrl, platform_.launcher},
                                     platform_.quit);
        window_->view().setTrayUnavailable(trayMissing_);
        // Closed, it goes with its widgets, models and pictures; opening makes it again.
        window_->setAttribute(Qt::WA_DeleteOnClose);
        connect(window_, &SettingsWindow::closed, this, [this, window = window_.data()] {
            if (window_ == window) {
                closing_ = window;
                window_ = nullptr;
            }
        });
        connect(window_, &QObject::destroyed, this,
                [this] { QTimer::singleShot(0, this, &LullwickApp::returnFreedMemory); });
    }
    window_->show();
}

WelcomeWindow* LullwickApp::welcomeWindow() const {
    return welcome_;
}

void LullwickApp::welcomeIfFirstRun() {
    if (!firstRun_ || platform_.defaults.boolValue(welcomedKey)) {
        return;
    }
    platform_.defaults.setBool(welcomedKey, true);
    if (QApplication::windowIcon().isNull()) {
        QApplication::setWindowIcon(QIcon(QStringLiteral(":/app.lullwick.Lullwick.svg")));
    }
    welcome_ = new WelcomeWindow(*preferences_, [this] { showSettings(SettingsTab::apps); });
    // Closed, it goes (it deletes itself), and what it loaded is handed back as for settings.
    connect(welcome_, &QObject::destroyed, this,
            [this] { QTimer::singleShot(0, this, &LullwickApp::returnFreedMemory); });
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        welcome_->move(area.center() - welcome_->rect().center());
    }
    welcome_->show();
    QTimer::singleShot(0, welcome_.data(), [this] {
        if (welcome_) {
            WindowActivation::bringToFront(welcome_);
        }
    });
}

void LullwickApp::returnFreedMemory() {
    QPixmapCache::clear();
    // The font engines the window loaded, with their glyphs and shaping tables, stay in Qt's
    // font cache for good; dropped, they are loaded again when text is next drawn.
    QFont::cleanup();
#ifdef __GLIBC__
    // glibc keeps freed memory for later use; a window's worth is better back with the system.
    unpinFreedBlocks();
    malloc_trim(0);
#endif
#ifdef __linux__
    releaseUnusedStack();
#endif
}

void LullwickApp::returnStartMemory() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
#ifdef __linux__
    releaseUnusedStack();
#endif
}

void LullwickApp::showSettings(std::optional<SettingsTab> tab) {
    if (tab) {
        // The tab reaches the window only through the stored setting, so it is written before the
        // window opens. Without a tab the stored choice stands.
        platform_.defaults.setObject(SettingsTabs::storageKey, SettingsTabs::rawValue(*tab));
    }
    openSettings();
    // Runs once control is back in the event loop, after `show()` has returned, and is dropped if
    // this object is destroyed first.
    QTimer::singleShot(0, this, [] { SettingsWindow::bringSettingsToFront(); });
}

} // namespace lullwick
