// SPDX-License-Identifier: GPL-3.0-or-later
// The wlroots toplevel source on a private headless sway: what following a burst of 1,000
// window changes costs in CPU, and that a tick's read of the apps over it sends nothing.

#include "TestSway.h"
#include "monitor/workspace/catalog/DesktopEntryCatalog.h"
#include "monitor/workspace/process/BusNameOwners.h"
#include "monitor/workspace/toplevel/ToplevelWorkspace.h"
#include "monitor/workspace/wlr/WlrToplevelSource.h"

#include <benchmark/benchmark.h>
#include <ctime>
#include <memory>
#include <string>

namespace {

using namespace lullwick;
using namespace lullwick::test;

constexpr int kWindows = 8;
constexpr int kChanges = 1000;

double cpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

struct Desktop {
    Desktop() {
        ensureCoreApplication();
        if (!sway.isUp()) {
            return;
        }
        for (int i = 0; i < kWindows; ++i) {
            const std::string id = "org.bench.App" + std::to_string(i);
            ChildProcess& foot = sway.launch({"foot", "--app-id", id, "sleep", "600"});
            const auto window = sway.waitForWindow(
                [&](const TestSway::Window& w) { return w.pid == foot.pid(); }, id);
            if (!window) {
                return;
            }
            cons.push_back(window->conId);
        }
        ok = true;
    }

    std::unique_ptr<WlrToplevelSource> follow(bool withIpc) {
        auto source = std::make_unique<WlrToplevelSource>(
            QString::fromStdString(sway.waylandSocket()),
            withIpc ? QString::fromStdString(sway.ipcSocket()) : QString());
        const bool listed =
            waitUntil([&] { return source->isSettled() && source->windows().size() == kWindows; },
                      "the source lists every window", 10s);
        return listed ? std::move(source) : nullptr;
    }

    TestSway sway;
    std::vector<long long> cons;
    bool ok = false;
};

// Made by the first benchmark, ended by main: sway's clients must not outlive the run.
std::unique_ptr<Desktop> running;

Desktop* desktop() {
    if (!running) {
        running = std::make_unique<Desktop>();
    }
    return running->ok ? running.get() : nullptr;
}

// 1,000 focus changes in one command: each moves the activated state from one window to
// another (a state event for each of the two toplevels, one `done` when wlroots is idle, and a
// window event on sway's IPC). The time is the CPU the source and the workspace over it spend
// from then until the list shows the last change and every answer asked for is in.
void BM_FollowBurstOfWindowChanges(benchmark::State& state) {
    Desktop* d = desktop();
    if (d == nullptr) {
        state.SkipWithError("headless sway did not come up");
        return;
    }
    const bool withIpc = state.range(0) != 0;
    auto followed = d->follow(withIpc);
    if (!followed) {
        state.SkipWithError("the source did not list the windows");
        return;
    }
    // The workspace over it takes each batch into its instance model, as in the program.
    WlrToplevelSource* source = followed.get();
    const DesktopEntryCatalog catalog{QStringList{}};
    ToplevelWorkspace workspace(std::move(followed), catalog,
                                QStringLiteral("app.lullwick.Lullwick"));
    std::string burst;
    for (int i = 0; i < kChanges; ++i) {
        burst += "[con_id=" + std::to_string(d->cons[static_cast<size_t>(i) % d->cons.size()]) +
                 "] focus;";
    }
    const long long last = d->cons[static_cast<size_t>(kChanges - 1) % d->cons.size()];
    const quint64 requestsBefore = source->requestCount();
    quint64 events = 0;
    for (auto _ : state) {
        const quint64 eventsBefore = source->eventCount();
        // sway has made every change before it answers; the events wait in the sockets.
        if (!d->sway.command(burst) ||
            !d->sway.command("[con_id=" + std::to_string(last) + "] focus")) {
            state.SkipWithError("sway refused the burst");
            break;
        }
        const double start = cpuSeconds();
        const auto followed = waitUntil(
            [&] {
                const auto windows = source->windows();
                return source->isSettled() &&
                       source->eventCount() - eventsBefore >= 2U * (kChanges - 1) &&
                       std::any_of(windows.begin(), windows.end(), [&](const ToplevelWindow& w) {
                           return w.active && w.appId == QStringLiteral("org.bench.App%1")
                                                             .arg((kChanges - 1) % kWindows);
                       });
            },
            "the source to follow the burst", 10s,
            [&] {
                return "events " + std::to_string(source->eventCount() - eventsBefore) +
                       " settled " + std::to_string(source->isSettled());
            });
        state.SetIterationTime(cpuSeconds() - start);
        events += source->eventCount() - eventsBefore;
        if (!followed) {
            state.SkipWithError(followed.message());
            break;
        }
        // The burst must not cost the source its connection.
        if (source->sight() != WorkspaceSight::complete) {
            state.SkipWithError("the source lost sight during the burst");
            break;
        }
    }
    state.counters["changes"] = kChanges;
    state.counters["events_per_burst"] =
        static_cast<double>(events) / static_cast<double>(std::max<int64_t>(1, state.iterations()));
    state.counters["requests_per_burst"] =
        static_cast<double>(source->requestCount() - requestsBefore) /
        static_cast<double>(std::max<int64_t>(1, state.iterations()));
}
BENCHMARK(BM_FollowBurstOfWindowChanges)
    ->ArgName("sway_ipc")
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

// What the engine's tick reads: every app of the workspace over the source, with its states.
void BM_TickListRead(benchmark::State& state) {
    Desktop* d = desktop();
    if (d == nullptr) {
        state.SkipWithError("headless sway did not come up");
        return;
    }
    auto source = d->follow(true);
    if (!source) {
        state.SkipWithError("the source did not list the windows");
        return;
    }
    WlrToplevelSource& wlr = *source;
    const DesktopEntryCatalog catalog{QStringList{}};
    ToplevelWorkspace workspace(std::move(source), catalog,
                                QStringLiteral("app.lullwick.Lullwick"));
    const quint64 before = wlr.requestCount();
    int regular = 0;
    for (auto _ : state) {
        for (const auto& app : workspace.runningApplications()) {
            regular += app->isRegular() ? 1 : 0;
            benchmark::DoNotOptimize(app->bundleIdentifier());
            benchmark::DoNotOptimize(app->processIdentifier());
            benchmark::DoNotOptimize(app->isActive());
            benchmark::DoNotOptimize(app->isHidden());
        }
    }
    benchmark::DoNotOptimize(regular);
    state.counters["requests"] = static_cast<double>(wlr.requestCount() - before);
    state.counters["apps"] = static_cast<double>(workspace.runningApplications().size());
}
BENCHMARK(BM_TickListRead);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    running.reset();
    return 0;
}
