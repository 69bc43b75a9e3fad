// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/AppRuleStoredForm.h"
#include "core/OtherAppsRuleStoredForm.h"
#include "monitor/defaults/QSettingsDefaultsStore.h"
#include "monitor/engine/AppMonitor.h"
#include "monitor/engine/Preferences.h"
#include "monitor/engine/RizuLogStore.h"
#include "monitor/testing/InMemoryDefaultsStore.h"
#include "monitor/testing/InMemoryWorkspace.h"
#include "monitor/testing/VirtualScheduler.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <string>
#include <vector>

namespace lullwick {
namespace {

// Measures the engine without a desktop: ticks of `AppMonitor` over in-memory apps and settings,
// and additions to a full `RizuLogStore` backed by a real settings file. Both tick benchmarks
// build on `TickSetup` and differ in whether the apps follow a hide and in how much virtual time
// passes before the timed loop. The benchmarks advance the clock themselves, so no iteration has
// to wait for real time.
QByteArray data(const std::string& bytes) {
    return QByteArray::fromStdString(bytes);
}

// 200 rules, a quarter of them wildcards, and 50 running apps of which some are covered.
struct TickSetup {
    // The order of the members matters: the scheduler refers to the clock, and the monitor,
    // declared last, is destroyed before everything it was given.
    VirtualClock clock;
    VirtualScheduler scheduler{clock};
    InMemoryDefaultsStore store;
    InMemoryWorkspace workspace;
    std::unique_ptr<Preferences> preferences;
    std::unique_ptr<RizuLogStore> log;
    std::unique_ptr<AppMonitor> monitor;

    explicit TickSetup(AppRule::Action action, bool followsHide) {
        std::vector<AppRule> rules;
        for (int i = 0; i < 200; ++i) {
            // Multiples of 4 become wildcards: 0 gives `org.suite0.*`, 1 gives `org.example.App1`.
            // That makes 50 wildcards and 150 exact ids.
            const std::string id = i % 4 == 0 ? "org.suite" + std::to_string(i) + ".*"
                                              : "org.example.App" + std::to_string(i);
            rules.emplace_back(id, "App " + std::to_string(i), action, 5);
        }
        // The settings are seeded before `Preferences` is built over the store below.
        store.seed("rules", data(StoredForm<std::vector<AppRule>>::encode(rules)));
        store.seed("otherApps", data(StoredForm<OtherAppsRule>::encode(
                                    OtherAppsRule(OtherAppsRule::Mode::leaveAlone, 5))));
        store.seed("defaultRulesAdded", true);
        for (int i = 0; i < 50; ++i) {
            // Even numbers give ids that have an exact rule: 0 gives App1, 2 gives App7, 48 gives
            // App145. For even `i`, `i * 3 + 1` is odd, so it never hits a multiple of 4, which
            // has only a wildcard. The 25 odd ones match no rule and fall to `otherApps`.
            const QString id = i % 2 == 0 ? QStringLiteral("org.example.App%1").arg(i * 3 + 1)
                                          : QStringLiteral("org.other.App%1").arg(i);
            auto app = workspace.launch(id, QStringLiteral("App %1").arg(i), 1000 + i);
            app->setFollowsHide(followsHide);
            workspace.setMemoryFootprint(1000 + i, 1 << 20);
        }
        preferences = std::make_unique<Preferences>(store, [] { return std::vector<AppRule>{}; });
        log = std::make_unique<RizuLogStore>(store, clock);
        monitor = std::make_unique<AppMonitor>(*preferences, *log, workspace, clock, scheduler);
    }
};

// The usual tick: every app within its idle time, nothing due.
void BM_TickNothingDue(benchmark::State& state) {
    TickSetup setup(AppRule::Action::hide, true);
    for (auto _ : state) {
        setup.clock.advance(0.001);
        setup.monitor->tick();
    }
}
BENCHMARK(BM_TickNothingDue);

// The worst steady tick: every covered app is due for a hide it does not follow, so each
// tick asks them all again (logged once per 600 seconds).
void BM_TickEveryRuledAppRefusesToHide(benchmark::State& state) {
    TickSetup setup(AppRule::Action::hide, false);
    // Passes before the timed loop, so the apps' becoming due is not part of the figure. As they
    // ignore the hide, they stay due afterwards.
    setup.scheduler.advance(3600);
    for (auto _ : state) {
        setup.clock.advance(0.001);
        setup.monitor->tick();
    }
    state.counters["entries"] = static_cast<double>(setup.log->log().entries.size());
}
BENCHMARK(BM_TickEveryRuledAppRefusesToHide);

// One change of a full log, written whole through a QSettings file.
void BM_LogStoreChangeThroughQSettings(benchmark::State& state) {
    // Declared before the store, so that the folder is removed only after the store has closed its
    // file.
    QTemporaryDir folder;
    QSettingsDefaultsStore store(folder.filePath("Lullwick.conf"));
    VirtualClock clock;
    RizuLogStore log(store, clock);
    int n = 0;
    auto entry = [&] {
        // The counter fills the last four bytes, highest first: 258 gives 0, 0, 1, 2. It runs on
        // from the filling into the timed loop, so ids do not repeat, while the app names repeat
        // after 50.
        Uuid::Bytes bytes{};
        const int id = ++n;
        bytes[12] = static_cast<std::uint8_t>(id >> 24);
        bytes[13] = static_cast<std::uint8_t>(id >> 16);
        bytes[14] = static_cast<std::uint8_t>(id >> 8);
        bytes[15] = static_cast<std::uint8_t>(id);
        return RizuLogEntry(Uuid(bytes), clock.now(),
                            "org.example.Editor" + std::to_string(id % 50),
                            "Editor " + std::to_string(id % 50), AppRule::Action::quit, 30,
                            RizuOutcome::quitAfterWaiting(), 123'456'789);
    };
    // Filled outside the timing; otherwise early iterations would write a short log and the
    // average would depend on their number.
    for (std::size_t i = 0; i < RizuLog::limit; ++i) {
        log.add(entry());
    }
    for (auto _ : state) {
        clock.advance(1);
        log.add(entry());
    }
    // Read after the loop, so that decoding and measuring the stored value costs the figure
    // nothing.
    state.counters["entries"] = static_cast<double>(log.log().entries.size());
    state.counters["storedBytes"] =
        static_cast<double>(store.object("rizuLog").toByteArray().size());
}
BENCHMARK(BM_LogStoreChangeThroughQSettings)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace lullwick
