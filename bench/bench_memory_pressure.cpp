// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/AppRuleStoredForm.h"
#include "core/MemoryTexts.h"
#include "core/OtherAppsRuleStoredForm.h"
#include "monitor/engine/AppMonitor.h"
#include "monitor/engine/Preferences.h"
#include "monitor/engine/RizuLogStore.h"
#include "monitor/memory/KernelMemoryPressure.h"
#include "monitor/testing/InMemoryDefaultsStore.h"
#include "monitor/testing/InMemoryWorkspace.h"
#include "monitor/testing/VirtualScheduler.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <memory>
#include <string>
#include <vector>

namespace lullwick {
namespace {

// What a tick adds: one look at the kernel's two files, parsed. Against the tick's 15 s.
void BM_KernelMemoryRead(benchmark::State& state) {
    // Built once outside the timed loop, so an iteration measures read() and not construction.
    KernelMemoryPressure source;
    for (auto _ : state) {
        MemoryReading reading = source.read();
        benchmark::DoNotOptimize(reading);
    }
    // A 1 or 0 here shows which sources answered on this machine, so that a short time with
    // nothing to parse can be told from a real one. These calls come after the loop and are not
    // timed.
    state.counters["pressure"] = source.read().pressure ? 1 : 0;
    state.counters["meminfo"] = source.read().availability ? 1 : 0;
    state.counters["trigger"] = source.reportsRises() ? 1 : 0;
}
BENCHMARK(BM_KernelMemoryRead);

// Fixed text and no file access: set against BM_KernelMemoryRead, this separates the parsing from
// the reading.
void BM_ParsePressure(benchmark::State& state) {
    const char* text = "some avg10=12.50 avg60=4.03 avg300=0.99 total=123456789\n"
                       "full avg10=3.25 avg60=1.00 avg300=0.20 total=2345678\n";
    for (auto _ : state) {
        benchmark::DoNotOptimize(MemoryTexts::pressure(text));
    }
}
BENCHMARK(BM_ParsePressure);

// 50 running apps, half of them ruled to quit after 60 minutes, and nothing due: the usual
// tick, with and without the kernel's memory files read at it.
struct TickSetup {
    // Must stay above the scheduler, whose initialiser takes it: members are initialised in the
    // order of declaration.
    VirtualClock clock;
    VirtualScheduler scheduler{clock};
    InMemoryDefaultsStore store;
    InMemoryWorkspace workspace;
    std::unique_ptr<Preferences> preferences;
    std::unique_ptr<RizuLogStore> log;
    std::unique_ptr<AppMonitor> monitor;
    KernelMemoryPressure memory;

    // The flag decides only whether the monitor is given the memory source. All else is the same
    // in both runs, so their difference is the cost of watching memory.
    explicit TickSetup(bool readsMemory) {
        std::vector<AppRule> rules;
        // Steps by two: 0, 2, ... 48 give 25 rules, for App0 to App48. The odd apps have no rule
        // of their own.
        for (int i = 0; i < 50; i += 2) {
            rules.emplace_back("org.example.App" + std::to_string(i), "App", AppRule::Action::quit,
                               60);
        }
        // The store is filled before Preferences is built on it, in the encoded form it holds for
        // rules.
        store.seed("rules",
                   QByteArray::fromStdString(StoredForm<std::vector<AppRule>>::encode(rules)));
        store.seed("otherApps", QByteArray::fromStdString(StoredForm<OtherAppsRule>::encode(
                                    OtherAppsRule(OtherAppsRule::Mode::leaveAlone, 5))));
        store.seed("defaultRulesAdded", true);
        store.seed("quitsSoonerWhenMemoryIsShort", true);
        // The identifiers must be spelled as in the rules above, or no rule would match a running
        // app. The last argument runs from 1000 to 1049, distinct for each app.
        for (int i = 0; i < 50; ++i) {
            workspace.launch(QStringLiteral("org.example.App%1").arg(i), QStringLiteral("App"),
                             1000 + i);
        }
        // This callback supplies an empty list, so it adds nothing to the 25 seeded rules.
        preferences = std::make_unique<Preferences>(store, [] { return std::vector<AppRule>{}; });
        log = std::make_unique<RizuLogStore>(store, clock);
        monitor = std::make_unique<AppMonitor>(*preferences, *log, workspace, clock, scheduler);
        if (readsMemory) {
            monitor->watchMemory(&memory);
        }
    }
};

void BM_Tick(benchmark::State& state) {
    TickSetup setup(state.range(0) != 0);
    for (auto _ : state) {
        // Each tick sees a new time, yet a million iterations add up to only 1000 of the clock's
        // units.
        setup.clock.advance(0.001);
        setup.monitor->tick();
    }
    state.SetLabel(state.range(0) != 0 ? "reading memory" : "without memory");
}
BENCHMARK(BM_Tick)->Arg(0)->Arg(1);

} // namespace
} // namespace lullwick

int main(int argc, char** argv) {
    // The trigger's notifier needs an application object.
    QCoreApplication application(argc, argv);
    // Takes the library's own flags out of argv, so it has to come before the benchmarks are run.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
