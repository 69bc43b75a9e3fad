// SPDX-License-Identifier: GPL-3.0-or-later
// The X11 workspace on a private desktop of 200 windows from 50 apps: what a tick's reads cost,
// what following a burst of window changes costs, and what reading the whole desktop costs when
// a workspace starts.

#include "BenchDesktop.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

namespace {

using namespace lullwick;
using namespace lullwick::test;

constexpr int kApps = 50;
constexpr int kWindowsPerApp = 4;

struct Desktop : BenchDesktop {
    Desktop() : BenchDesktop(kApps, kWindowsPerApp) {}
};

// Made by the first benchmark, ended by main: the desktop's clients must not outlive the run.
std::unique_ptr<Desktop> running;

Desktop& desktop() {
    if (!running) {
        running = std::make_unique<Desktop>();
    }
    return *running;
}

void BM_TickListRead(benchmark::State& state) {
    X11Workspace& workspace = *desktop().workspace;
    const quint64 before = workspace.requestCount();
    int regular = 0;
    for (auto _ : state) {
        for (const auto& app : workspace.runningApplications()) {
            regular += app->isRegular() ? 1 : 0;
            benchmark::DoNotOptimize(app->bundleIdentifier());
            benchmark::DoNotOptimize(app->isActive());
            benchmark::DoNotOptimize(app->isHidden());
        }
    }
    benchmark::DoNotOptimize(regular);
    state.counters["requests"] = static_cast<double>(workspace.requestCount() - before);
    state.counters["windows"] = static_cast<double>(desktop().windows.size());
}
BENCHMARK(BM_TickListRead);

// 1,000 changes of _NET_WM_STATE (5 per window), as a window manager would write them; the
// time is the workspace's, from the first event until its model shows the last change.
void BM_FollowBurstOfWindowChanges(benchmark::State& state) {
    Desktop& d = desktop();
    xcb_connection_t* c = d.desktop.connection();
    const xcb_atom_t wmState = d.desktop.atom("_NET_WM_STATE");
    const xcb_atom_t skip = d.desktop.atom("_NET_WM_STATE_SKIP_TASKBAR");
    const quint64 before = d.workspace->requestCount();
    bool skipped = false;
    for (auto _ : state) {
        state.PauseTiming();
        skipped = !skipped;
        for (int round = 0; round < 5; ++round) {
            const bool on = (round % 2 == 0) == skipped;
            for (xcb_window_t w : d.windows) {
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, wmState, XCB_ATOM_ATOM, 32,
                                    on ? 1 : 0, &skip);
            }
        }
        // The server has sent every event before the clock starts again.
        free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        state.ResumeTiming();
        const bool followed = static_cast<bool>(waitUntil(
            [&] {
                for (const auto& app : d.workspace->runningApplications()) {
                    if (app->isRegular() == skipped) {
                        return false;
                    }
                }
                return true;
            },
            "the workspace to follow the burst", 10s));
        if (!followed) {
            state.SkipWithError("the workspace did not follow the burst");
            break;
        }
    }
    state.counters["changes"] = 1000;
    state.counters["requests_per_burst"] =
        benchmark::Counter(static_cast<double>(d.workspace->requestCount() - before) /
                           static_cast<double>(state.iterations()));
}
BENCHMARK(BM_FollowBurstOfWindowChanges)->Unit(benchmark::kMillisecond)->Iterations(20);

// A new workspace on the desktop, from its construction until it lists every app: the time
// and CPU of the start-up read, and the requests it takes per window.
void BM_FirstReadOfTheDesktop(benchmark::State& state) {
    Desktop& d = desktop();
    quint64 requests = 0;
    for (auto _ : state) {
        XcbConnection connection = d.desktop.connect();
        if (connection == nullptr) {
            state.SkipWithError("cannot connect");
            break;
        }
        X11Workspace workspace(connection.get(), 0, d.catalog, std::nullopt);
        const bool listed = static_cast<bool>(
            waitUntil([&] { return workspace.runningApplications().size() == kApps; },
                      "the new workspace to list every app", 10s));
        if (!listed) {
            state.SkipWithError("the new workspace did not list the apps");
            break;
        }
        requests = workspace.requestCount();
    }
    state.counters["windows"] = static_cast<double>(d.windows.size());
    state.counters["requests"] = static_cast<double>(requests);
    state.counters["requests_per_window"] =
        static_cast<double>(requests) / static_cast<double>(d.windows.size());
}
BENCHMARK(BM_FirstReadOfTheDesktop)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv) {
    return lullwick::test::runBenchmarksThen(argc, argv, [] { running.reset(); });
}
