// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/audio/PulseAudioActivity.h"
#include "monitor/defaults/QSettingsDefaultsStore.h"
#include "monitor/engine/AppMonitor.h"
#include "monitor/engine/Preferences.h"
#include "monitor/engine/RunningApps.h"
#include "monitor/memory/KernelMemoryPressure.h"
#include "monitor/time/QtScheduler.h"
#include "monitor/time/SystemCalendar.h"
#include "monitor/time/SystemClock.h"
#include "monitor/workspace/catalog/DesktopEntryCatalog.h"
#include "monitor/workspace/catalog/DesktopEntryCatalogCache.h"
#include "monitor/workspace/catalog/DesktopEntryCatalogWatcher.h"
#include "monitor/workspace/choice/WorkspaceFactory.h"
#include "monitor/workspace/process/ProcTerminalJobs.h"
#include "monitor/workspace/session/LateWorkspace.h"
#include "monitor/workspace/session/SessionEnvironment.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDesktopServices>
#include <QLoggingCategory>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <memory>
#include <qguiapplication_platform.h>
#include <ui/app/BuildInfo.h>
#include <ui/app/LateAudioActivity.h>
#include <ui/app/LullwickApp.h>
#include <ui/app/LullwickBusService.h>
#include <ui/app/Resources.h>
#include <ui/app/SessionDisplay.h>
#include <ui/app/Translations.h>
#include <ui/app/TrayHostWatcher.h>
#include <ui/system/BusInstance.h>
#include <ui/system/CommandLine.h>
#include <ui/system/CommandLineTool.h>
#include <ui/system/DesktopAppLauncher.h>
#include <ui/system/DesktopNotifier.h>
#include <ui/system/SingleInstance.h>
#include <ui/system/XdgLoginItemService.h>
#include <ui/updater/MessageBoxUpdateDialogs.h>
#include <ui/updater/ModuleFeedReader.h>
#include <ui/updater/SoftwareUpdater.h>
#include <ui/widgets/OutlinedIndicatorStyle.h>
#include <vector>
#include <xcb/xcb.h>

using namespace lullwick;

int main(int argc, char* argv[]) {
#ifdef __GLIBC__
    // Qt's few threads (the bus's among them) would each get a heap of their own, whose pages
    // their rare messages keep; sharing the main one costs them nothing measurable.
    mallopt(M_ARENA_MAX, 1);
#endif
    QStringList commandArguments;
    for (int i = 1; i < argc; ++i) {
        commandArguments << QString::fromLocal8Bit(argv[i]);
    }
    // Help, version and requests to the running Lullwick need no display and start nothing.
    const CommandLine commandLine = CommandLine::parse(commandArguments);
    if (commandLine.kind != CommandLine::Kind::launch) {
        QCoreApplication tool(argc, argv);
        Translations::install();
        const int code =
            runCommandLineTool(commandLine, QDBusConnection::sessionBus(), BuildInfo::version());
        // Nothing is stored or held, so the tool ends here: tearing down the bus's thread at
        // exit can race with Qt's type registry and print warnings of Qt's own.
        std::fflush(nullptr);
        std::_Exit(code);
    }

    // Qt aborts when its platform finds no display, so the display is chosen and checked first.
    const SessionEnvironment session = SessionEnvironment::fromProcess();
    const std::optional<QByteArray> platform =
        SessionDisplay::platform(session, qgetenv("QT_QPA_PLATFORM"), SessionDisplay::connecting());
    if (!platform) {
        std::fprintf(stderr, "%s\n",
                     SessionDisplay::noDisplayMessage(session).toLocal8Bit().constData());
        return 1;
    }
    QByteArray platformName = *platform;
    std::vector<char*> arguments(argv, argv + argc);
    char platformOption[] = "-platform";
    arguments.insert(arguments.begin() + 1, {platformOption, platformName.data()});
    int argumentCount = static_cast<int>(arguments.size());
    arguments.push_back(nullptr);
    // Where no desktop portal runs (GNOME or labwc without one) Qt's platform code warns at
    // every start that it cannot reach it; Lullwick needs no portal. QT_LOGGING_RULES still
    // overrides this, and Lullwick's own categories are untouched.
    QLoggingCategory::setFilterRules(
        QStringLiteral("qt.qpa.services=false\nqt.qpa.theme.gnome=false"));
    QApplication application(argumentCount, arguments.data());
    OutlinedIndicatorStyle::installOnApplication();
    Translations::install();
    QApplication::setOrganizationName(QStringLiteral("Lullwick"));
    QApplication::setApplicationName(QStringLiteral("Lullwick"));
    QApplication::setApplicationVersion(BuildInfo::version());
    QApplication::setDesktopFileName(BuildInfo::bundleIdentifier());
    // A tray program goes on when its window closes.
    QApplication::setQuitOnLastWindowClosed(false);
    loadResources();

    BusInstance instance(QDBusConnection::sessionBus());
    // The socket is made once the icon is up; the lock already keeps this the only one.
    switch (instance.claim(SingleInstance::Listening::later)) {
    case BusInstance::Role::primary:
        break;
    case BusInstance::Role::runningOnBus: {
        CommandLine show;
        show.kind = CommandLine::Kind::showSettings;
        const int code =
            runCommandLineTool(show, QDBusConnection::sessionBus(), BuildInfo::version());
        std::fflush(nullptr);
        std::_Exit(code);
    }
    case BusInstance::Role::runningElsewhere:
    case BusInstance::Role::unavailable:
        if (!instance.problem().isEmpty()) {
            std::fprintf(stderr, "lullwick: %s\n", qPrintable(instance.problem()));
            return 1;
        }
        return 0;
    }

    QSettingsDefaultsStore defaults;
    // This run holds the claim, so no other run is writing the file.
    defaults.removeLeftovers();
    // What the start writes (a first run's empty log) waits for the icon, not for the disk.
    defaults.holdWrites();
    // The installed apps and the desktop's windows are read once the tray icon is up.
    DesktopEntryCatalog catalog(DesktopEntryCatalog::applicationDirectories(),
                                DesktopEntryCatalog::Reading::later);
    // What the last run read of them, so that this one opens only the files changed since.
    const DesktopEntryCatalogCache catalogCache(DesktopEntryCatalogCache::standardFolder());
    std::unique_ptr<DesktopEntryCatalogWatcher> catalogWatcher;
    LateWorkspace workspace(BuildInfo::bundleIdentifier());
    // The sound server is asked once the icon is up.
    LateAudioActivity audio;
    // Two small files of /proc read at each tick, and a kernel trigger where one is allowed.
    KernelMemoryPressure memory;
    DesktopAppLauncher launcher;
    DesktopNotifier notifier(QDBusConnection::sessionBus(), BuildInfo::bundleIdentifier(),
                             BuildInfo::bundleIdentifier());
    const ProcTerminalJobs terminalJobs;
    SystemClock clock;
    QtScheduler scheduler;
    SystemCalendar calendar;
    XdgLoginItemService loginItems = XdgLoginItemService::forCurrentUser();
    ModuleFeedReader feedReader;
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
        // Before it is read (defaults added back from the window) only the few files asked
        // about are.
        [&catalog] {
            return catalog.isRead() ? RunningApps::installedDefaults(catalog)
                                    : RunningApps::installedDefaults(catalog.folders());
        },
        [&] {
            AppcastUpdater::Environment environment;
            environment.defaults = &defaults;
            environment.dialogs = &dialogs;
            environment.feedReader = &feedReader;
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
        // A first run's rules come from the catalog, once it is read.
        Preferences::FirstRunDefaults::onRequest,
        &notifier,
        &memory,
        &terminalJobs,
    });
    QObject::connect(&instance, &BusInstance::activationRequested, &app,
                     [&] { app.showSettings(); });
    // What can wait for the icon: reading the installed apps and connecting to the desktop.
    bool loaded = false;
    const auto load = [&] {
        if (loaded) {
            return;
        }
        loaded = true;
        instance.listen();
        audio.attach(std::make_unique<PulseAudioActivity>());
        if (auto kept = catalogCache.load()) {
            catalog.reuse(std::move(*kept));
        }
        catalog.reload();
        app.preferences().addFirstRunDefaults();
        // A first run's rules go out in the same write as the start's own.
        defaults.writeHeldWrites();
        // With its rules in, a first run says what they do.
        app.welcomeIfFirstRun();
        // Apps installed or removed while the program runs keep their IDs, names and icons right.
        catalogWatcher = std::make_unique<DesktopEntryCatalogWatcher>(catalog);
        // Written after the start's own work, and again only when a reading changed something.
        const auto keepCatalog = [&] {
            if (catalog.changedAtLastReading()) {
                catalogCache.save(catalog.snapshot());
            }
        };
        QTimer::singleShot(0, &app, keepCatalog);
        QObject::connect(catalogWatcher.get(), &DesktopEntryCatalogWatcher::reloaded, &app,
                         keepCatalog);
        workspace.attach(
            WorkspaceFactory::standard().create({session, catalog, BuildInfo::bundleIdentifier()}));
        // The first tick found no apps yet: their idle time starts now.
        app.monitor().tick();
        // The desktop's windows are still being read: their apps' idle time starts once listed.
        QObject::connect(
            &workspace, &Workspace::runningApplicationsChanged, &app,
            [&app] {
                app.monitor().tick();
                // The start's passing work (files read and parsed, the first answers of the
                // desktop and the bus) left freed pages between what stays, which glibc keeps
                // unless asked. A moment later the answers still due are in too.
                QTimer::singleShot(std::chrono::seconds(1), &app, &LullwickApp::returnStartMemory);
            },
            Qt::SingleShotConnection);
    };
    LullwickBusService busService(app, clock, calendar, workspace);
    busService.registerOn(QDBusConnection::sessionBus());
    TrayHostWatcher trayHost(QDBusConnection::sessionBus(),
                             TrayHostWatcher::xembedHostOfApplicationDisplay());
    QObject::connect(&trayHost, &TrayHostWatcher::hostAppeared, &app, [&] {
        app.showTrayItem();
        // The icon goes out now, not after the reading.
        if (auto* x11 = application.nativeInterface<QNativeInterface::QX11Application>()) {
            xcb_flush(x11->connection());
        }
        instance.listen();
        QTimer::singleShot(0, &app, load);
    });
    QObject::connect(&trayHost, &TrayHostWatcher::noHostInTime, &app, [&] {
        instance.listen();
        app.showNoTrayNotice();
        load();
    });
    trayHost.start();
    // A tray host that answers slowly (over the bus) does not hold the engine back for long.
    QTimer::singleShot(std::chrono::milliseconds(250), &app, load);
    return QApplication::exec();
}
