#include <QApplication>
#include <QDesktopServices>
#include <QIcon>
#include <QNetworkAccessManager>
#include <QSystemTrayIcon>
#include <memory>
#include <monitor/QtScheduler.h>
#include <monitor/RunningApps.h>
#include <monitor/SystemCalendar.h>
#include <monitor/SystemClock.h>
#include <monitor/audio/PulseAudioActivity.h>
#include <monitor/defaults/QSettingsDefaultsStore.h>
#include <monitor/workspace/DesktopEntryCatalog.h>
#include <monitor/workspace/DesktopEntryCatalogWatcher.h>
#include <monitor/workspace/InMemoryWorkspace.h>
#include <monitor/workspace/x11/X11Workspace.h>
#include <ui/app/BuildInfo.h>
#include <ui/app/LullwickApp.h>
#include <ui/app/Resources.h>
#include <ui/system/DesktopAppLauncher.h>
#include <ui/system/SingleInstance.h>
#include <ui/system/XdgLoginItemService.h>
#include <ui/updater/MessageBoxUpdateDialogs.h>
#include <ui/updater/SoftwareUpdater.h>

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
    DesktopEntryCatalog catalog;
    // Apps installed or removed while the program runs keep their IDs, names and icons right.
    DesktopEntryCatalogWatcher catalogWatcher(catalog);
    // Only an X11 session has apps to watch; elsewhere the workspace stays empty.
    std::unique_ptr<Workspace> workspace;
    if (QGuiApplication::platformName() == QStringLiteral("xcb")) {
        workspace = X11Workspace::connectToDefaultDisplay(catalog, BuildInfo::bundleIdentifier());
    }
    if (!workspace) {
        workspace = std::make_unique<InMemoryWorkspace>();
    }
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
        *workspace,
        clock,
        scheduler,
        calendar,
        loginItems,
        [] {
            return RunningApps::installedDefaults(DesktopEntryCatalog::applicationDirectories());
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
    return QApplication::exec();
}
