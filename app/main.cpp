#include <QApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QIcon>
#include <QNetworkAccessManager>
#include <QSystemTrayIcon>
#include <QTimer>
#include <memory>
#include <monitor/AppMonitor.h>
#include <monitor/QtScheduler.h>
#include <monitor/RunningApps.h>
#include <monitor/SystemCalendar.h>
#include <monitor/SystemClock.h>
#include <monitor/audio/PulseAudioActivity.h>
#include <monitor/defaults/QSettingsDefaultsStore.h>
#include <monitor/workspace/DesktopEntryCatalog.h>
#include <monitor/workspace/DesktopEntryCatalogWatcher.h>
#include <monitor/workspace/InMemoryWorkspace.h>
#include <monitor/workspace/LateWorkspace.h>
#include <monitor/workspace/x11/X11Workspace.h>
#include <qguiapplication_platform.h>
#include <ui/app/BuildInfo.h>
#include <ui/app/LullwickApp.h>
#include <ui/app/Resources.h>
#include <ui/system/DesktopAppLauncher.h>
#include <ui/system/SingleInstance.h>
#include <ui/system/XdgLoginItemService.h>
#include <ui/updater/MessageBoxUpdateDialogs.h>
#include <ui/updater/SoftwareUpdater.h>
#include <xcb/xcb.h>

using namespace lullwick;

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Lullwick"));
    QApplication::setApplicationName(QStringLiteral("Lullwick"));
    QApplication::setApplicationVersion(BuildInfo::version());
    QApplication::setDesktopFileName(BuildInfo::bundleIdentifier());
    // A tray program goes on when its window closes.
    QApplication::setQuitOnLastWindowClosed(false);
    loadResources();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/app.lullwick.Lullwick.svg")));

    SingleInstance instance;
    if (instance.claim() == SingleInstance::Role::secondary) {
        return 0;
    }

    QSettingsDefaultsStore defaults;
    // The installed apps and the desktop's windows are read once the tray icon is up.
    DesktopEntryCatalog catalog(DesktopEntryCatalog::applicationDirectories(),
                                DesktopEntryCatalog::Reading::later);
    std::unique_ptr<DesktopEntryCatalogWatcher> catalogWatcher;
    LateWorkspace workspace(BuildInfo::bundleIdentifier());
    PulseAudioActivity audio;
    DesktopAppLauncher launcher;
    SystemClock clock;
    QtScheduler scheduler;
    SystemCalendar calendar;
    XdgLoginItemService loginItems = XdgLoginItemService::forCurrentUser();
    QNetworkAccessManager network;
    MessageBoxUpdateDialogs dialogs;
    const auto openUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };

    LullwickApp app(LullwickApp::Platform{
        defaults,
        workspace,
        clock,
        scheduler,
        calendar,
        loginItems,
        // The watched catalog is current, so reading the folders again would only repeat it.
        // Before it is read (a first run asks at the start) only the few files asked about are.
        [&catalog] {
            return catalog.isRead() ? RunningApps::installedDefaults(catalog)
                                    : RunningApps::installedDefaults(catalog.folders());
        },
        [&] {
            AppcastUpdater::Environment environment;
            environment.defaults = &defaults;
            environment.dialogs = &dialogs;
            environment.network = &network;
            environment.currentVersion = BuildInfo::version();
            environment.isInImmediateFocus = [] {
                return QGuiApplication::applicationState() == Qt::ApplicationActive;
            };
            environment.openUrl = openUrl;
            return std::make_unique<SoftwareUpdater>(std::move(environment));
        },
        openUrl,
        [] { QApplication::quit(); },
        BuildInfo::values(),
        &audio,
        &launcher,
    });
    QObject::connect(&instance, &SingleInstance::activationRequested, &app,
                     [&app] { app.showSettings(); });
    app.start(QSystemTrayIcon::isSystemTrayAvailable());
    // The icon goes out now, not after the work below.
    if (auto* x11 = application.nativeInterface<QNativeInterface::QX11Application>()) {
        xcb_flush(x11->connection());
    }
    QTimer::singleShot(0, &app, [&] {
        catalog.reload();
        // Apps installed or removed while the program runs keep their IDs, names and icons right.
        catalogWatcher = std::make_unique<DesktopEntryCatalogWatcher>(catalog);
        // Only an X11 session has apps to watch; elsewhere the workspace stays empty.
        std::unique_ptr<Workspace> desktop;
        if (QGuiApplication::platformName() == QStringLiteral("xcb")) {
            desktop = X11Workspace::connectToDefaultDisplay(catalog, BuildInfo::bundleIdentifier());
        }
        if (!desktop) {
            desktop = std::make_unique<InMemoryWorkspace>();
        }
        workspace.attach(std::move(desktop));
        // The first tick found no apps yet: their idle time starts now.
        app.monitor().tick();
    });
    return QApplication::exec();
}
