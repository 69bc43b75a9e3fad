// SPDX-License-Identifier: GPL-3.0-or-later
// Not a test: saves the settings window's tabs and the tray menu, drawn in a chosen palette,
// for scripts/screenshots (a desktop's own dark or high-contrast theme cannot be chosen from
// there). Runs on Qt's offscreen platform, in the language of the environment.
//   palette_shots SETTINGS-FILE OUTPUT-FOLDER light|dark|contrast SUFFIX
#include "FakeUpdateDialogs.h"
#include "Palettes.h"
#include "monitor/defaults/QSettingsDefaultsStore.h"
#include "monitor/testing/InMemoryWorkspace.h"
#include "monitor/testing/VirtualClock.h"
#include "monitor/testing/VirtualScheduler.h"
#include "monitor/time/SystemCalendar.h"

#include <QAbstractButton>
#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QTabWidget>
#include <QTimeZone>
#include <ui/app/BuildInfo.h>
#include <ui/app/LullwickApp.h>
#include <ui/app/Translations.h>
#include <ui/apps/RulesView.h>
#include <ui/menu/MenuContent.h>
#include <ui/network/NetworkFeedReader.h>
#include <ui/running/UnruledAppRow.h>
#include <ui/running/UnruledAppsView.h>
#include <ui/settings/SettingsView.h>
#include <ui/settings/SettingsWindow.h>
#include <ui/system/InMemoryLoginItemService.h>
#include <ui/updater/SoftwareUpdater.h>
#include <ui/widgets/OutlinedIndicatorStyle.h>
#include <ui/widgets/SegmentedControl.h>

using namespace lullwick;

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    OutlinedIndicatorStyle::installOnApplication();
    if (argc != 5) {
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[2]);
    const QString suffix = QString::fromLocal8Bit(argv[4]);
    Translations::install(QLocale(), {QStringLiteral(LULLWICK_TRANSLATIONS_DIR)});
    QApplication::setPalette(
        namedPalette(QString::fromLocal8Bit(argv[3]), QApplication::palette()));

    QSettingsDefaultsStore defaults(QString::fromLocal8Bit(argv[1]));
    InMemoryWorkspace workspace;
    // Two apps without a rule for the Running tab; one is given a rule there below.
    workspace.launch(QStringLiteral("xterm"), QStringLiteral("XTerm"), 101);
    workspace.launch(QStringLiteral("org.inkscape.Inkscape"), QStringLiteral("Inkscape"), 102);
    VirtualClock clock(Instant::fromUnixSeconds(
        static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0));
    VirtualScheduler scheduler(clock);
    SystemCalendar calendar;
    InMemoryLoginItemService loginItems;
    lullwick::NetworkFeedReader feedReader;
    FakeUpdateDialogs dialogs;
    LullwickApp app(LullwickApp::Platform{
        defaults,
        workspace,
        clock,
        scheduler,
        calendar,
        loginItems,
        [] { return std::vector<AppRule>{}; },
        [&] {
            AppcastUpdater::Environment environment;
            environment.defaults = &defaults;
            environment.dialogs = &dialogs;
            environment.feedReader = &feedReader;
            environment.currentVersion = BuildInfo::version();
            environment.isInImmediateFocus = [] { return false; };
            return std::make_unique<SoftwareUpdater>(std::move(environment), [](UpdateChannel) {
                return QStringLiteral("http://127.0.0.1:9/");
            });
        },
        [](const QUrl&) {},
        [] {},
        BuildInfo::values(),
    });
    app.showSettings();
    QCoreApplication::processEvents();
    SettingsWindow* window = app.settingsWindow();
    if (window == nullptr) {
        return 1;
    }
    static const char* names[] = {"apps", "running", "log", "general", "about"};
    QTabWidget* tabs = window->view().tabs();
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        QCoreApplication::processEvents();
        // A selected rule shows how a row reads on the selection colour.
        if (auto* rules = tabs->currentWidget()->findChild<RulesView*>()) {
            if (rules->list()->count() > 1) {
                rules->list()->item(1)->setSelected(true);
                QCoreApplication::processEvents();
            }
        }
        // A rule given on the Running tab shows its caption and the undo symbol.
        if (auto* running = tabs->currentWidget()->findChild<UnruledAppsView*>()) {
            if (UnruledAppRow* row = running->row(std::string("org.inkscape.Inkscape"))) {
                row->ruleControl()->segment(1)->click();
                QCoreApplication::processEvents();
            }
        }
        window->grab().save(QStringLiteral("%1/tab-%2%3.png").arg(folder, names[i], suffix));
    }
    app.menu().popup(QPoint(0, 0));
    QCoreApplication::processEvents();
    app.menu().grab().save(QStringLiteral("%1/menu%2.png").arg(folder, suffix));
    return 0;
}
