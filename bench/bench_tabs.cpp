// SPDX-License-Identifier: GPL-3.0-or-later
// What a tick costs the settings window's tabs with 1,000 running apps of their own, none with
// a rule, on Qt's offscreen platform: the engine's tick alone, then the same tick with the
// Running, Apps or Log tab shown, its redraw included. The difference is the tab's share.
// 500 ticks stay within the 720 minutes of the rule for other apps, so nothing is acted on.

#include "TabsFixture.h"
#include "monitor/engine/AppChooser.h"

#include <QApplication>
#include <QTabWidget>
#include <benchmark/benchmark.h>
#include <functional>
#include <memory>
#include <ui/apps/RulesView.h>
#include <ui/log/LogView.h>
#include <ui/running/UnruledAppsView.h>

namespace {

using namespace lullwick;

constexpr int kApps = 1000;

class NoChooser : public AppChooser {
public:
    std::optional<QStringList> chooseApplications(const QString&) override { return std::nullopt; }
};

struct Tabs {
    TabsFixture fixture;
    NoChooser chooser;
    std::unique_ptr<QTabWidget> window;

    explicit Tabs(const std::function<QWidget*(Tabs&)>& makeTab) {
        fixture.seedOtherApps(OtherAppsRule(OtherAppsRule::Mode::hide, 720));
        for (int i = 0; i < kApps; ++i) {
            fixture.workspace.launch(QStringLiteral("org.bench.App%1").arg(i),
                                     QStringLiteral("Bench App %1").arg(i), 10000 + i);
        }
        fixture.start();
        if (makeTab) {
            window = std::make_unique<QTabWidget>();
            window->addTab(makeTab(*this), QStringLiteral("Tab"));
            window->resize(620, 440);
            window->show();
            settle();
        }
    }

    static void settle() {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    // One tick 15 s later, and the redraw it asks for.
    void tick(benchmark::State& state) {
        state.PauseTiming();
        fixture.clock.advance(15);
        state.ResumeTiming();
        fixture.monitor->tick();
        settle();
    }
};

void run(benchmark::State& state, const std::function<QWidget*(Tabs&)>& makeTab) {
    Tabs tabs(makeTab);
    for (auto _ : state) {
        tabs.tick(state);
    }
    state.counters["apps"] = kApps;
}

void BM_TickWithoutWindow(benchmark::State& state) {
    run(state, {});
}
BENCHMARK(BM_TickWithoutWindow)->Unit(benchmark::kMillisecond)->Iterations(500);

void BM_TickWithRunningTab(benchmark::State& state) {
    run(state, [](Tabs& t) {
        return new UnruledAppsView(*t.fixture.preferences, *t.fixture.monitor, t.fixture.workspace,
                                   t.fixture.scheduler, *t.fixture.defaults);
    });
}
BENCHMARK(BM_TickWithRunningTab)->Unit(benchmark::kMillisecond)->Iterations(500);

void BM_TickWithAppsTab(benchmark::State& state) {
    run(state, [](Tabs& t) {
        return new RulesView(*t.fixture.preferences, t.fixture.workspace, t.fixture.scheduler,
                             t.chooser);
    });
}
BENCHMARK(BM_TickWithAppsTab)->Unit(benchmark::kMillisecond)->Iterations(500);

void BM_TickWithLogTab(benchmark::State& state) {
    run(state, [](Tabs& t) {
        return new LogView(*t.fixture.log, t.fixture.workspace, t.fixture.clock,
                           QTimeZone::systemTimeZone(), QLocale());
    });
}
BENCHMARK(BM_TickWithLogTab)->Unit(benchmark::kMillisecond)->Iterations(500);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
