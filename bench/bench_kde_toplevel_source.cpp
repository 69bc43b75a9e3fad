// SPDX-License-Identifier: GPL-3.0-or-later
// KDE Plasma's window list on a headless KWin with 20 windows of 5 apps: what a tick's list
// read costs (of the source, and of the workspace over it), and what applying a burst of 1,000
// window changes costs.

#include "KwinDesktop.h"
#include "monitor/workspace/catalog/DesktopEntryCatalog.h"
#include "monitor/workspace/kde/KdeToplevelSource.h"
#include "monitor/workspace/process/BusNameOwners.h"
#include "monitor/workspace/toplevel/ToplevelWorkspace.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace lullwick;
using namespace lullwick::test;

constexpr int kApps = 5;
constexpr int kWindowsPerApp = 4;

double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

struct Desktop {
    Desktop() {
        if (!kwin.isUp()) {
            std::fprintf(stderr, "bench: %s\n", kwin.isUp().message());
            std::exit(1);
        }
        for (int i = 0; i < kApps; ++i) {
            ChildProcess& client =
                kwin.compositor().launchClient({"--app-id", "org.bench.App" + std::to_string(i),
                                                "--windows", std::to_string(kWindowsPerApp)});
            clients.push_back(&client);
            if (!kwin.compositor().waitForReady(client, std::chrono::seconds(20))) {
                std::fprintf(stderr, "bench: a client did not start\n");
                std::exit(1);
            }
        }
        auto kde = std::make_unique<KdeToplevelSource>(kwin.display());
        source = kde.get();
        workspace = std::make_unique<ToplevelWorkspace>(std::move(kde), catalog, std::nullopt);
        if (!waitUntil([&] { return source->windows().size() == kApps * kWindowsPerApp; },
                       "the source lists every window", std::chrono::seconds(20))) {
            std::fprintf(stderr, "bench: the source did not list every window\n");
            std::exit(1);
        }
    }

    KwinDesktop kwin;
    std::vector<ChildProcess*> clients;
    DesktopEntryCatalog catalog{QStringList{}};
    KdeToplevelSource* source = nullptr;
    std::unique_ptr<ToplevelWorkspace> workspace;
};

// Made by the first benchmark, ended by main: the clients must not outlive the run.
std::unique_ptr<Desktop> running;

Desktop& desktop() {
    if (!running) {
        running = std::make_unique<Desktop>();
    }
    return *running;
}

void BM_TickListRead(benchmark::State& state) {
    KdeToplevelSource& source = *desktop().source;
    const quint64 before = source.requestCount();
    int minimized = 0;
    for (auto _ : state) { // NOLINT(clang-analyzer-deadcode.DeadStores): the loop's idiom
        for (const ToplevelWindow& w : source.windows()) {
            minimized += w.minimized ? 1 : 0;
            benchmark::DoNotOptimize(w.appId);
            benchmark::DoNotOptimize(w.active);
            benchmark::DoNotOptimize(w.processIdentifier);
        }
    }
    benchmark::DoNotOptimize(minimized);
    state.counters["requests"] = static_cast<double>(source.requestCount() - before);
    state.counters["windows"] = static_cast<double>(source.windows().size());
}
BENCHMARK(BM_TickListRead);

// The same read as the engine's tick makes it: the workspace's apps over the source.
void BM_WorkspaceTickListRead(benchmark::State& state) {
    Desktop& d = desktop();
    const quint64 before = d.source->requestCount();
    int regular = 0;
    for (auto _ : state) { // NOLINT(clang-analyzer-deadcode.DeadStores): the loop's idiom
        for (const auto& app : d.workspace->runningApplications()) {
            regular += app->isRegular() ? 1 : 0;
            benchmark::DoNotOptimize(app->bundleIdentifier());
            benchmark::DoNotOptimize(app->isActive());
            benchmark::DoNotOptimize(app->isHidden());
        }
    }
    benchmark::DoNotOptimize(regular);
    state.counters["requests"] = static_cast<double>(d.source->requestCount() - before);
    state.counters["apps"] = static_cast<double>(d.workspace->runningApplications().size());
}
BENCHMARK(BM_WorkspaceTickListRead);

// A client renames one window 1,000 times in a row; KWin sends each title. The time is this
// thread's CPU time from the command until the source's list shows the last title: reading,
// dispatching and applying the events, and the idle turns of the loop in between.
void BM_ApplyBurstOfWindowChanges(benchmark::State& state) {
    Desktop& d = desktop();
    ChildProcess& client = *d.clients.front();
    const QString app = QStringLiteral("org.bench.App0");
    int batches = 0;
    QObject::connect(d.source, &ToplevelSource::windowsChanged, [&batches] { ++batches; });
    int round = 0;
    for (auto _ : state) { // NOLINT(clang-analyzer-deadcode.DeadStores): the loop's idiom
        // Each burst ends on a title of its own, so the end of the previous one cannot count.
        const QString last = QStringLiteral("%1 title %2").arg(app).arg(999);
        client.send("retitle 1000");
        const double start = threadCpuSeconds();
        const bool followed = static_cast<bool>(waitUntil(
            [&] {
                for (const ToplevelWindow& w : d.source->windows()) {
                    if (w.title == last) {
                        return true;
                    }
                }
                return false;
            },
            "the source to apply the burst", std::chrono::seconds(10)));
        state.SetIterationTime(threadCpuSeconds() - start);
        if (!followed) {
            state.SkipWithError("the source did not apply the burst");
            break;
        }
        // Back to another title, so the next burst's last title is news again.
        client.send("retitle 1");
        const QString reset = QStringLiteral("%1 title %2").arg(app).arg(0);
        waitUntil(
            [&] {
                for (const ToplevelWindow& w : d.source->windows()) {
                    if (w.title == reset) {
                        return true;
                    }
                }
                return false;
            },
            "the source to apply the reset", std::chrono::seconds(10));
        ++round;
    }
    state.counters["changes"] = 1000;
    state.counters["batches_per_burst"] =
        benchmark::Counter(static_cast<double>(batches) / (2.0 * round));
}
BENCHMARK(BM_ApplyBurstOfWindowChanges)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

} // namespace

int main(int argc, char** argv) {
    ensureCoreApplication();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    running.reset();
    return 0;
}
