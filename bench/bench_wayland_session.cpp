// SPDX-License-Identifier: GPL-3.0-or-later
// Lullwick and the floor (a Qt 6 tray program that does nothing else) side by side on a private
// headless Wayland desktop with a tray, on KWin and on sway: one window opening and closing
// beside 20 and beside many windows, an idle tick (above the floor, and above floors that only
// wake on the same timer or also read the kernel's memory files), and the memory of both idle. The
// Wayland side of bench_session. CPU time and wake-ups (times a thread waited and was woken) are
// read from /proc; "ratio" columns are Lullwick's figure over the floor's. Both see 200 installed
// apps.
//
// The windows are one test client's, each under an app ID of its own: a desktop full of apps
// without a process per window. As on X11, the window that opens and closes is another
// client's, which has one window of its own besides. "Many" is 500 on sway: enough that a cost per
// window shows against 20 (25 times as many), few enough that the client's Qt windows start within
// a minute on a loaded machine and that sway, which tiles them all on one workspace, still takes
// each change at once. On KWin it is 100: KWin 5.27 sends the whole stacking order as one string of
// window UUIDs, and beyond about 110 windows that string is over libwayland's 4 KiB message limit
// ("Data too big for buffer"), upon which KWin drops the connection of every window-list client.
//
// LULLWICK_BENCH_ROUNDS sets how many rounds an open-and-close figure, and the idle memory of fresh
// starts, is the middle of (5 unless set).

#include "BenchDesktop.h"
#include "TrayDesktop.h"
#include "WaylandTrayDesktop.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace lullwick::test;
using namespace std::chrono_literals;
using Compositor = WaylandTrayDesktop::Compositor;

constexpr int kManyOnSway = 500;
constexpr int kManyOnKwin = 100;

std::unique_ptr<WaylandTrayDesktop> running;

// One desktop at a time; a benchmark on the other compositor ends the one before.
WaylandTrayDesktop& desktop(Compositor compositor) {
    if (!running || running->compositor() != compositor) {
        running.reset();
        running = std::make_unique<WaylandTrayDesktop>(compositor, TrayDesktop::typicalEntries);
    }
    return *running;
}

[[noreturn]] void giveUp(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::exit(1);
}

// A client of `windows` windows of distinct apps, every one shown before it is handed over.
ChildProcess& crowd(WaylandTrayDesktop& d, int windows, const std::string& prefix) {
    return d.launchClient(
        {"--app-id", prefix, "--windows", std::to_string(windows), "--distinct-app-ids"}, 300s);
}

void waitForLine(ChildProcess& client, const std::string& line) {
    if (!waitUntil(
            [&] {
                const std::string& said = client.output();
                return said.find("\n" + line + "\n") != std::string::npos || !client.isRunning();
            },
            "the client to say " + line, 10s) ||
        !client.isRunning()) {
        giveUp("the test client did not open or close its window");
    }
}

// Lullwick's own CPU per cycle beside 20 windows, for its figure beside many, per compositor.
double cycleCpuAt20[2] = {0, 0};

// One window of a new app shown and closed again beside 20 windows, and beside many (the
// cycling client's own window among them); per cycle, the middle of five rounds of 40 cycles
// each. Beside many, "own_ratio" is Lullwick's CPU over its own beside 20 in this run.
void BM_WindowOpenAndClose(benchmark::State& state, Compositor compositor) {
    constexpr int kCycles = 40;
    const int desk = static_cast<int>(state.range(0));
    const char* configuredRounds = std::getenv("LULLWICK_BENCH_ROUNDS");
    const int rounds = configuredRounds != nullptr ? std::max(1, std::atoi(configuredRounds)) : 5;
    WaylandTrayDesktop& d = desktop(compositor);
    ChildProcess& windows = crowd(d, desk - 1, "org.bench.Desk" + std::to_string(desk) + ".");
    ChildProcess& cycler = crowd(d, 1, "org.bench.Cycle" + std::to_string(desk) + ".");
    auto floor = d.launchUntilShown({LULLWICK_TRAY_FLOOR}, d.freshHome());
    auto lullwick = d.launchUntilShown({LULLWICK_BINARY}, d.welcomedHome());
    const std::vector<pid_t> both{floor->pid(), lullwick->pid()};
    TrayDesktop::waitUntilIdle(both, 1000ms, 60s);
    int opened = 1;
    for (auto _ : state) {
        std::vector<double> lullwickCpu;
        std::vector<double> floorCpu;
        std::vector<double> lullwickWakeups;
        std::vector<double> floorWakeups;
        for (int round = 0; round < rounds; ++round) {
            const ProcessUse l0 = ProcessUse::of(lullwick->pid());
            const ProcessUse f0 = ProcessUse::of(floor->pid());
            for (int i = 0; i < kCycles; ++i) {
                ++opened;
                cycler.send("open");
                waitForLine(cycler, "opened " + std::to_string(opened));
                // Each program has seen the window before it goes.
                TrayDesktop::waitUntilIdle(both, 100ms, 5s);
                cycler.send("close");
                waitForLine(cycler, "closed " + std::to_string(opened));
                TrayDesktop::waitUntilIdle(both, 100ms, 5s);
            }
            const ProcessUse l = ProcessUse::of(lullwick->pid()) - l0;
            const ProcessUse f = ProcessUse::of(floor->pid()) - f0;
            lullwickCpu.push_back(l.cpu / kCycles);
            floorCpu.push_back(f.cpu / kCycles);
            lullwickWakeups.push_back(static_cast<double>(l.wakeups) / kCycles);
            floorWakeups.push_back(static_cast<double>(f.wakeups) / kCycles);
        }
        const double cpu = TrayDesktop::middle(lullwickCpu);
        const double floorCpuMiddle = TrayDesktop::middle(floorCpu);
        state.SetIterationTime(cpu);
        state.counters["lullwick_cpu_ms"] = cpu * 1000;
        state.counters["floor_cpu_ms"] = floorCpuMiddle * 1000;
        // The floor watches no window: on Wayland nothing of another client's windows reaches
        // it, so it may use nothing here at all.
        state.counters["cpu_ratio"] = floorCpuMiddle > 0 ? cpu / floorCpuMiddle : 0;
        state.counters["lowest_ms"] =
            *std::min_element(lullwickCpu.begin(), lullwickCpu.end()) * 1000;
        state.counters["highest_ms"] =
            *std::max_element(lullwickCpu.begin(), lullwickCpu.end()) * 1000;
        state.counters["lullwick_wakeups"] = TrayDesktop::middle(lullwickWakeups);
        state.counters["floor_wakeups"] = TrayDesktop::middle(floorWakeups);
        double& at20 = cycleCpuAt20[static_cast<int>(compositor)];
        if (desk <= 20) {
            at20 = cpu;
        } else if (at20 > 0) {
            state.counters["own_ratio"] = cpu / at20;
        }
    }
    lullwick->stop();
    floor->stop();
    cycler.stop();
    windows.stop();
}
BENCHMARK_CAPTURE(BM_WindowOpenAndClose, kwin, Compositor::kwin)
    ->Arg(20)
    ->Arg(kManyOnKwin)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_WindowOpenAndClose, sway, Compositor::sway)
    ->Arg(20)
    ->Arg(kManyOnSway)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMicrosecond);

// Both programs left alone beside 50 windows for four 15-s ticks, with two floors beside them that
// tick on the same timer: one does nothing at its wake-up (what the timer's own wake-up costs),
// one reads the kernel's memory files as Lullwick does. Each is measured over four ticks of its
// own, for three rounds, and each figure is the middle one: Lullwick's CPU and wake-ups per tick
// above each floor's, and the memory (Pss_Anon + Pss_Shmem + SwapPss) of Lullwick and the floor
// idle.
void BM_IdleTickAndMemoryBeside50Windows(benchmark::State& state, Compositor compositor) {
    constexpr int kTicks = 4;
    constexpr int kRounds = 3;
    WaylandTrayDesktop& d = desktop(compositor);
    ChildProcess& windows = crowd(d, 50, "org.bench.Idle.");
    auto floor = d.launchUntilShown({LULLWICK_TRAY_FLOOR}, d.freshHome());
    auto timer = d.launchUntilShown({LULLWICK_TRAY_FLOOR, "--timer"}, d.freshHome());
    auto ticking = d.launchUntilShown({LULLWICK_TRAY_FLOOR, "--tick"}, d.freshHome());
    auto lullwick = d.launchUntilShown({LULLWICK_BINARY}, d.welcomedHome());
    const std::vector<pid_t> all{floor->pid(), timer->pid(), ticking->pid(), lullwick->pid()};
    TrayDesktop::waitUntilIdle(all, 2000ms, 60s);
    for (auto _ : state) {
        const double lullwickIdle = ProcessUse::ownMemoryKb(lullwick->pid());
        const double floorIdle = ProcessUse::ownMemoryKb(floor->pid());
        const auto figures = TrayDesktop::tickFigures(lullwick->pid(), floor->pid(), timer->pid(),
                                                      ticking->pid(), kRounds, kTicks);
        state.SetIterationTime(figures.at("tick_cpu_us_above_floor") / 1e6);
        for (const auto& [name, value] : figures) {
            state.counters[name] = value;
        }
        state.counters["idle_kb"] = lullwickIdle;
        state.counters["floor_idle_kb"] = floorIdle;
        state.counters["idle_memory_ratio"] = floorIdle > 0 ? lullwickIdle / floorIdle : 0;
    }
    lullwick->stop();
    ticking->stop();
    timer->stop();
    floor->stop();
    windows.stop();
}
BENCHMARK_CAPTURE(BM_IdleTickAndMemoryBeside50Windows, kwin, Compositor::kwin)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_IdleTickAndMemoryBeside50Windows, sway, Compositor::sway)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMicrosecond);

// Lullwick and the floor started side by side beside 50 windows and left until neither has woken
// for 2 s, their memory (Pss_Anon + Pss_Shmem + SwapPss) read, and both stopped again: the middle
// of LULLWICK_BENCH_ROUNDS (5 unless set) such starts, with the lowest and highest beside it. The
// idle figure alone, without the ticks' minutes.
void BM_IdleMemoryBeside50Windows(benchmark::State& state, Compositor compositor) {
    const char* configuredRounds = std::getenv("LULLWICK_BENCH_ROUNDS");
    const int rounds = configuredRounds != nullptr ? std::max(1, std::atoi(configuredRounds)) : 5;
    WaylandTrayDesktop& d = desktop(compositor);
    ChildProcess& windows = crowd(d, 50, "org.bench.IdleMemory.");
    for (auto _ : state) {
        std::vector<double> lullwickKb;
        std::vector<double> floorKb;
        std::vector<double> ratios;
        for (int round = 0; round < rounds; ++round) {
            auto floor = d.launchUntilShown({LULLWICK_TRAY_FLOOR}, d.freshHome());
            auto lullwick = d.launchUntilShown({LULLWICK_BINARY}, d.welcomedHome());
            TrayDesktop::waitUntilIdle({floor->pid(), lullwick->pid()}, 2000ms, 60s);
            lullwickKb.push_back(ProcessUse::ownMemoryKb(lullwick->pid()));
            floorKb.push_back(ProcessUse::ownMemoryKb(floor->pid()));
            ratios.push_back(floorKb.back() > 0 ? lullwickKb.back() / floorKb.back() : 0);
            lullwick->stop();
            floor->stop();
        }
        state.counters["idle_kb"] = TrayDesktop::middle(lullwickKb);
        state.counters["floor_idle_kb"] = TrayDesktop::middle(floorKb);
        state.counters["idle_memory_ratio"] = TrayDesktop::middle(ratios);
        state.counters["lowest_ratio"] = *std::min_element(ratios.begin(), ratios.end());
        state.counters["highest_ratio"] = *std::max_element(ratios.begin(), ratios.end());
    }
    windows.stop();
}
BENCHMARK_CAPTURE(BM_IdleMemoryBeside50Windows, kwin, Compositor::kwin)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_IdleMemoryBeside50Windows, sway, Compositor::sway)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv) {
    return runBenchmarksThen(argc, argv, [] { running.reset(); });
}
