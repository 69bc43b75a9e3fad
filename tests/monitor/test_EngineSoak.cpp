// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/AppRuleStoredForm.h"
#include "monitor/engine/AppMonitor.h"
#include "monitor/engine/Preferences.h"
#include "monitor/engine/RizuLogStore.h"
#include "monitor/testing/InMemoryDefaultsStore.h"
#include "monitor/testing/InMemoryWorkspace.h"
#include "monitor/testing/VirtualScheduler.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace lullwick {
namespace {

// Thousands of apps come and go under the real engine; what it keeps per app must go with
// the app.
TEST(EngineSoak, StateDoesNotGrowWithAppsThatCameAndWent) {
    static int argc = 1;
    static char name[] = "test_EngineSoak";
    static char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);

    VirtualClock clock;
    VirtualScheduler scheduler(clock);
    InMemoryDefaultsStore store;
    store.seed("defaultRulesAdded", true);
    // A quarter of the apps are quit after a minute; the rest are only watched.
    store.seed("rules", QByteArray::fromStdString(StoredForm<std::vector<AppRule>>::encode(
                            {AppRule("org.soak.Quit.*", "Quit", AppRule::Action::quit, 1)})));
    InMemoryWorkspace workspace;
    Preferences preferences(store, [] { return std::vector<AppRule>{}; });
    RizuLogStore log(store, clock);
    AppMonitor monitor(preferences, log, workspace, clock, scheduler);

    constexpr int launches = 2500;
    constexpr int distinctIds = 700;
    std::mt19937 random(20240601);
    std::vector<InMemoryWorkspace::App> running;
    std::size_t mostWaiting = 0;
    std::size_t mostKnown = 0;

    for (int i = 0; i < launches; ++i) {
        const QString id =
            (i % 4 == 0 ? QStringLiteral("org.soak.Quit.App%1") : QStringLiteral("org.soak.App%1"))
                .arg(i % distinctIds);
        auto app = workspace.launch(id, QStringLiteral("App %1").arg(i), 10'000 + i);
        workspace.setMemoryFootprint(10'000 + i, 4096);
        // Some follow the quit request, some refuse it, some ignore it until they are ended.
        switch (random() % 3) {
        case 0:
            app->setQuitsOnTerminate(true);
            break;
        case 1:
            app->setTerminateDelivered(false);
            break;
        default:
            break;
        }
        running.push_back(app);

        scheduler.advance(static_cast<Duration>(random() % 20));
        QCoreApplication::processEvents();

        // End a few at random, now and then without a termination report.
        while (running.size() > 40 || (!running.empty() && random() % 4 == 0)) {
            const std::size_t at = random() % running.size();
            if (!running[at]->isTerminated()) {
                if (random() % 5 == 0) {
                    workspace.endWithoutReport(running[at]);
                } else {
                    workspace.end(running[at]);
                }
            }
            running.erase(running.begin() + static_cast<std::ptrdiff_t>(at));
        }
        scheduler.runPosted();
        mostWaiting = std::max(mostWaiting, scheduler.waitingCount());
        mostKnown = std::max(mostKnown, monitor.knownRunning().size());
    }
    for (const auto& app : running) {
        if (!app->isTerminated()) {
            workspace.end(app);
        }
    }
    scheduler.advance(60);
    QCoreApplication::processEvents();
    scheduler.runPosted();

    // At most 40 apps run at once, and a check waits at most 20 seconds.
    EXPECT_LE(mostKnown, 41U);
    EXPECT_LE(mostWaiting, 41U);
    EXPECT_GT(mostWaiting, 0U) << "no check was ever scheduled";
    EXPECT_EQ(scheduler.waitingCount(), 0U);
    EXPECT_TRUE(monitor.knownRunning().empty());
    EXPECT_TRUE(monitor.clock().isEmpty());
    EXPECT_LE(log.log().entries.size(), RizuLog::limit);
    EXPECT_GT(log.log().freed.apps, 0);
    EXPECT_TRUE(workspace.runningApplications().isEmpty());
}

} // namespace
} // namespace lullwick
