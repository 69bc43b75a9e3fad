// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the engine on a settings file until it is killed, for the test that kills it.
//
//     engine_driver FILE act      quit five apps that do not end, end two of them, report
//     engine_driver FILE restart  start on what the file holds, report
//
// Each prints "ready entries=N pending=P waiting=W" once its writes are done, then waits.

#include "core/AppRuleStoredForm.h"
#include "monitor/defaults/QSettingsDefaultsStore.h"
#include "monitor/engine/AppMonitor.h"
#include "monitor/engine/Preferences.h"
#include "monitor/engine/RizuLogStore.h"
#include "monitor/testing/InMemoryWorkspace.h"
#include "monitor/testing/VirtualScheduler.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace lullwick;

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 3) {
        return 2;
    }
    const bool act = arguments[2] == QStringLiteral("act");

    VirtualClock clock;
    VirtualScheduler scheduler(clock);
    QSettingsDefaultsStore store(arguments[1]);
    InMemoryWorkspace workspace;
    std::vector<InMemoryWorkspace::App> apps;
    for (int i = 0; i < 5; ++i) {
        apps.push_back(workspace.launch(QStringLiteral("org.driver.App%1").arg(i),
                                        QStringLiteral("App %1").arg(i), 20'000 + i));
        workspace.setMemoryFootprint(20'000 + i, 1000U * static_cast<unsigned>(i + 1));
    }

    Preferences preferences(store, [] {
        return std::vector<AppRule>{
            AppRule("org.driver.*", "Driver apps", AppRule::Action::quit, 1),
            AppRule("org.driver.Keep", "Keep", AppRule::Action::never, 5)};
    });
    RizuLogStore log(store, clock);
    AppMonitor monitor(preferences, log, workspace, clock, scheduler);

    if (act) {
        // Every app is asked to quit at 60 s; two end before their checks, the rest stay.
        scheduler.advance(60);
        scheduler.advance(5);
        workspace.end(apps[0]);
        workspace.end(apps[1]);
    }

    const auto& entries = log.log().entries;
    const auto pending = std::count_if(entries.begin(), entries.end(), [](const auto& entry) {
        return entry.outcome == RizuOutcome::pending();
    });
    std::printf("ready entries=%zu pending=%td waiting=%zu\n", entries.size(), pending,
                scheduler.waitingCount());
    std::fflush(stdout);
    return QCoreApplication::exec();
}
