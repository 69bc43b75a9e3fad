// SPDX-License-Identifier: GPL-3.0-or-later
// A tick of the engine over the X11 workspace on a private desktop: 50 apps of 4 windows each
// and 200 rules. The tick must cost no round trip to the X server.

#include "BenchDesktop.h"
#include "core/AppRuleStoredForm.h"
#include "core/OtherAppsRuleStoredForm.h"
#include "monitor/engine/AppMonitor.h"
#include "monitor/engine/Preferences.h"
#include "monitor/engine/RizuLogStore.h"
#include "monitor/testing/InMemoryDefaultsStore.h"
#include "monitor/testing/VirtualScheduler.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace lullwick;
using namespace lullwick::test;

constexpr int kApps = 50;
constexpr int kWindowsPerApp = 4;
constexpr int kRules = 200;

QByteArray data(const std::string& bytes) {
    return QByteArray::fromStdString(bytes);
}

// One desktop for the whole run: starting 50 clients is the slow part, not what is measured.
struct Engine {
    BenchDesktop desktop{kApps, kWindowsPerApp};
    X11Workspace* workspace = desktop.workspace.get();
    VirtualClock clock;
    VirtualScheduler scheduler{clock};
    InMemoryDefaultsStore store;
    std::unique_ptr<Preferences> preferences;
    std::unique_ptr<RizuLogStore> log;
    std::unique_ptr<AppMonitor> monitor;

    Engine() {
        // Every app has a rule of its own, as do 150 absent ones, a quarter of all wildcards;
        // the limits are long, so the tick plans without acting and sends nothing on purpose.
        std::vector<AppRule> rules;
        for (int i = 0; i < kRules; ++i) {
            const std::string id = i < kApps    ? "org.bench.App" + std::to_string(i)
                                   : i % 4 == 0 ? "org.suite" + std::to_string(i) + ".*"
                                                : "org.example.App" + std::to_string(i);
            rules.emplace_back(id, "App " + std::to_string(i), AppRule::Action::hide, 720);
        }
        store.seed("rules", data(StoredForm<std::vector<AppRule>>::encode(rules)));
        store.seed("otherApps", data(StoredForm<OtherAppsRule>::encode(
                                    OtherAppsRule(OtherAppsRule::Mode::quit, 720))));
        store.seed("defaultRulesAdded", true);
        preferences = std::make_unique<Preferences>(store, [] { return std::vector<AppRule>{}; });
        log = std::make_unique<RizuLogStore>(store, clock);
        monitor = std::make_unique<AppMonitor>(*preferences, *log, *workspace, clock, scheduler);
    }
};

// Made by the first benchmark, ended by main: the desktop's clients must not outlive the run.
std::unique_ptr<Engine> running;

Engine& engine() {
    if (!running) {
        running = std::make_unique<Engine>();
    }
    return *running;
}

void BM_EngineTickOverX11(benchmark::State& state) {
    Engine& e = engine();
    processEvents();
    const quint64 before = e.workspace->requestCount();
    for (auto _ : state) {
        e.clock.advance(0.000001);
        e.monitor->tick();
    }
    state.counters["requests_per_tick"] =
        benchmark::Counter(static_cast<double>(e.workspace->requestCount() - before) /
                           static_cast<double>(state.iterations()));
    state.counters["apps"] = static_cast<double>(e.workspace->runningApplications().size());
    state.counters["rules"] = static_cast<double>(e.preferences->rules().size());
    state.counters["entries"] = static_cast<double>(e.log->log().entries.size());
    if (e.workspace->requestCount() != before) {
        state.SkipWithError("a tick sent X requests");
    }
}
BENCHMARK(BM_EngineTickOverX11)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return lullwick::test::runBenchmarksThen(argc, argv, [] { running.reset(); });
}
