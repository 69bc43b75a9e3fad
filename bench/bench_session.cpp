// SPDX-License-Identifier: GPL-3.0-or-later
// Lullwick and the floor (a Qt 6 tray program that does nothing else) side by side on one
// private desktop with a tray: the first minute beside 2,000 open windows, one window opening
// and closing, and the settings window left open on the Running tab beside 3,000 windows.
// CPU time and wake-ups (times a thread waited and was woken) are read from /proc; "ratio"
// columns are Lullwick's figure over the floor's. Both see 200 installed apps.
//
// Beside 50 windows also: an idle tick's CPU and wake-ups above the floor's, above a floor that
// wakes on the same timer and does nothing else, and above one that also reads the kernel's
// memory files as Lullwick does; the memory (Pss_Anon + Pss_Shmem + SwapPss) of both idle, and
// Lullwick's 10 s and 60 s after its settings window was opened and closed again.
//
// LULLWICK_BENCH_MINUTE sets the seconds of the "first minute" (60 unless set), and
// LULLWICK_BENCH_ROUNDS how many times it and the idle ticks are run (3 unless set) and how many
// fresh starts the idle memory is the middle of (5 unless set).

#include "BenchDesktop.h"
#include "TrayDesktop.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace lullwick::test;
using namespace std::chrono_literals;

constexpr int kEntries = TrayDesktop::typicalEntries;

std::unique_ptr<TrayDesktop> running;

// The programs see as many installed apps as an ordinary desktop has: the cost of thousands of
// them is the start-up benchmark's.
TrayDesktop& desktop() {
    if (!running) {
        running = std::make_unique<TrayDesktop>(kEntries);
        running->setTypicalApps(true);
    }
    return *running;
}

[[noreturn]] void giveUp(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::exit(1);
}

std::size_t clientCount() {
    return desktop().desktop().clientList().size();
}

// Waits until the window manager manages `count` windows.
void waitForClients(std::size_t count, std::chrono::seconds deadline) {
    if (!waitUntil([&] { return clientCount() == count; }, "the window count", deadline)) {
        giveUp("the windows were not managed in time");
    }
}

// A client with `windows` windows of distinct apps, managed before it is handed over.
std::unique_ptr<ChildProcess> crowd(int windows, const std::string& prefix) {
    // The windows of programs stopped just before leave the list first, or the count below
    // would wait for one window too many.
    desktop().waitUntilDesktopQuiet(1000ms, 60s);
    const std::size_t before = clientCount();
    auto client = std::make_unique<ChildProcess>(
        std::vector<std::string>{LULLWICK_BENCH_CROWD, "--windows", std::to_string(windows),
                                 "--prefix", prefix},
        std::vector<std::string>{"DISPLAY=" + desktop().desktop().display()});
    // openbox takes minutes for thousands of windows; a deadline for a broken desktop only.
    waitForClients(before + static_cast<std::size_t>(windows), 900s);
    desktop().waitUntilDesktopQuiet(2000ms, 120s);
    return client;
}

// The windows of the large desktops, made once and grown as a benchmark needs more: managing
// them is the slow part of the run.
std::vector<std::unique_ptr<ChildProcess>> crowds;
int crowdSize = 0;

void growCrowdTo(int windows) {
    if (crowdSize < windows) {
        crowds.push_back(
            crowd(windows - crowdSize, "org.bench.Crowd" + std::to_string(crowds.size()) + "."));
        crowdSize = windows;
    }
}

void endCrowd(std::unique_ptr<ChildProcess>& client, std::size_t windows) {
    const std::size_t before = clientCount();
    client->stop();
    waitForClients(before - windows, 60s);
}

// A home whose Lullwick has been run before: no welcome window is open beside the tray icon.
std::string welcomedHome() {
    const std::string home = desktop().freshHome();
    QDir().mkpath(QString::fromStdString(home + "/.config/Lullwick"));
    QFile settings(QString::fromStdString(home + "/.config/Lullwick/Lullwick.conf"));
    if (!settings.open(QIODevice::WriteOnly) ||
        settings.write("[General]\nwelcomeShown=true\n") < 0) {
        giveUp("cannot write the settings");
    }
    return home;
}

std::unique_ptr<ChildProcess> startDocked(const std::string& program, const std::string& home,
                                          const std::vector<std::string>& arguments = {}) {
    std::unique_ptr<ChildProcess> started;
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    if (!desktop().launchUntilDocked(argv, home, started)) {
        giveUp("a program showed no tray icon");
    }
    return started;
}

void closeWindow(xcb_window_t window) {
    TestDesktop& d = desktop().desktop();
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = d.atom("WM_PROTOCOLS");
    message.data.data32[0] = d.atom("WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(d.connection(), 0, window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(d.connection());
}

// Lullwick and the floor started side by side beside 50 windows and left until neither has woken
// for 2 s, their memory read, and both stopped again: the middle of LULLWICK_BENCH_ROUNDS (5 unless
// set) such starts, with the lowest and highest beside it. The idle figure alone, without the
// ticks' minutes.
void BM_IdleMemoryBeside50Windows(benchmark::State& state) {
    const char* configuredRounds = std::getenv("LULLWICK_BENCH_ROUNDS");
    const int rounds = configuredRounds != nullptr ? std::max(1, std::atoi(configuredRounds)) : 5;
    auto windows = crowd(50, "org.bench.IdleMemory");
    for (auto _ : state) {
        std::vector<double> lullwickKb;
        std::vector<double> floorKb;
        std::vector<double> ratios;
        for (int round = 0; round < rounds; ++round) {
            auto floor = startDocked(LULLWICK_TRAY_FLOOR, desktop().freshHome());
            auto lullwick = startDocked(LULLWICK_BINARY, welcomedHome());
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
    endCrowd(windows, 50);
}
BENCHMARK(BM_IdleMemoryBeside50Windows)->Iterations(1)->Unit(benchmark::kSecond);

// Both programs left alone beside 50 windows for four of Lullwick's ticks, with two floors
// beside them that tick on the same 15-s timer: one does nothing at its wake-up (what the timer's
// own wake-up costs), one reads the kernel's memory files as Lullwick does (`--tick`, what any
// such tick costs here); each is measured over four ticks of its own, for LULLWICK_BENCH_ROUNDS
// rounds (3 unless set), and each figure is the middle one. Then Lullwick's settings window opened
// by a second start, settled, closed, and its memory read ten seconds and a minute later.
void BM_IdleTickAndSettingsMemoryBeside50Windows(benchmark::State& state) {
    constexpr int kTicks = 4;
    const char* configuredRounds = std::getenv("LULLWICK_BENCH_ROUNDS");
    const int rounds = configuredRounds != nullptr ? std::max(1, std::atoi(configuredRounds)) : 3;
    auto windows = crowd(50, "org.bench.Idle");
    const std::string home = welcomedHome();
    auto floor = startDocked(LULLWICK_TRAY_FLOOR, desktop().freshHome());
    auto timer = startDocked(LULLWICK_TRAY_FLOOR, desktop().freshHome(), {"--timer"});
    auto ticking = startDocked(LULLWICK_TRAY_FLOOR, desktop().freshHome(), {"--tick"});
    auto lullwick = startDocked(LULLWICK_BINARY, home);
    const std::vector<pid_t> all{floor->pid(), timer->pid(), ticking->pid(), lullwick->pid()};
    TrayDesktop::waitUntilIdle(all, 2000ms, 60s);
    for (auto _ : state) {
        const double lullwickIdle = ProcessUse::ownMemoryKb(lullwick->pid());
        const double floorIdle = ProcessUse::ownMemoryKb(floor->pid());
        const auto figures = TrayDesktop::tickFigures(lullwick->pid(), floor->pid(), timer->pid(),
                                                      ticking->pid(), rounds, kTicks);
        state.SetIterationTime(figures.at("tick_cpu_us_above_floor") / 1e6);
        for (const auto& [name, value] : figures) {
            state.counters[name] = value;
        }
        state.counters["idle_kb"] = lullwickIdle;
        state.counters["floor_idle_kb"] = floorIdle;
        state.counters["idle_memory_ratio"] = floorIdle > 0 ? lullwickIdle / floorIdle : 0;

        const std::vector<xcb_window_t> before = desktop().desktop().clientList();
        auto second = desktop().launch({LULLWICK_BINARY}, home);
        waitForClients(before.size() + 1, 30s);
        TrayDesktop::waitUntilIdle({lullwick->pid()}, 2000ms, 60s);
        state.counters["settings_open_kb"] = ProcessUse::ownMemoryKb(lullwick->pid());
        for (xcb_window_t window : desktop().desktop().clientList()) {
            if (std::find(before.begin(), before.end(), window) == before.end()) {
                closeWindow(window);
            }
        }
        waitForClients(before.size(), 30s);
        const auto closed = std::chrono::steady_clock::now();
        std::this_thread::sleep_until(closed + 10s);
        const double after = ProcessUse::ownMemoryKb(lullwick->pid());
        state.counters["after_settings_kb"] = after;
        state.counters["after_settings_ratio"] = lullwickIdle > 0 ? after / lullwickIdle : 0;
        std::this_thread::sleep_until(closed + 60s);
        const double minuteAfter = ProcessUse::ownMemoryKb(lullwick->pid());
        state.counters["minute_after_settings_kb"] = minuteAfter;
        state.counters["minute_after_settings_ratio"] =
            lullwickIdle > 0 ? minuteAfter / lullwickIdle : 0;
    }
    lullwick->stop();
    ticking->stop();
    timer->stop();
    floor->stop();
    endCrowd(windows, 50);
}
BENCHMARK(BM_IdleTickAndSettingsMemoryBeside50Windows)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMicrosecond);

// Lullwick's own CPU per cycle beside 20 windows, for the figure beside 2,000.
double cyclesCpuAt20 = 0;

// One window of a new app mapped and destroyed again beside 20 windows, and beside 2,000;
// per cycle, the middle of five rounds of 40 cycles each (LULLWICK_BENCH_ROUNDS sets how many).
// Beside 2,000, "own_ratio" is Lullwick's CPU over its own beside 20.
void BM_WindowOpenAndClose(benchmark::State& state) {
    constexpr int kCycles = 40;
    const int desk = static_cast<int>(state.range(0));
    const char* configuredRounds = std::getenv("LULLWICK_BENCH_ROUNDS");
    const int rounds = configuredRounds != nullptr ? std::max(1, std::atoi(configuredRounds)) : 5;
    std::unique_ptr<ChildProcess> windows;
    if (desk > 20) {
        growCrowdTo(desk);
    } else {
        windows = crowd(desk, "org.bench.Desk");
    }
    auto cycler = crowd(0, "org.bench.Cycle");
    auto floor = startDocked(LULLWICK_TRAY_FLOOR, desktop().freshHome());
    auto lullwick = startDocked(LULLWICK_BINARY, welcomedHome());
    const std::vector<pid_t> both{floor->pid(), lullwick->pid()};
    TrayDesktop::waitUntilIdle(both, 1000ms, 60s);
    const std::size_t base = clientCount();
    for (auto _ : state) {
        std::vector<double> lullwickCpu;
        std::vector<double> floorCpu;
        std::vector<double> ratios;
        std::vector<double> lullwickWakeups;
        std::vector<double> floorWakeups;
        for (int round = 0; round < rounds; ++round) {
            const ProcessUse l0 = ProcessUse::of(lullwick->pid());
            const ProcessUse f0 = ProcessUse::of(floor->pid());
            for (int i = 0; i < kCycles; ++i) {
                cycler->send("open");
                waitForClients(base + 1, 10s);
                // Each program has seen the window before it goes.
                TrayDesktop::waitUntilIdle(both, 100ms, 5s);
                cycler->send("close");
                waitForClients(base, 10s);
                TrayDesktop::waitUntilIdle(both, 100ms, 5s);
            }
            const ProcessUse l = ProcessUse::of(lullwick->pid()) - l0;
            const ProcessUse f = ProcessUse::of(floor->pid()) - f0;
            lullwickCpu.push_back(l.cpu / kCycles);
            floorCpu.push_back(f.cpu / kCycles);
            ratios.push_back(f.cpu > 0 ? l.cpu / f.cpu : 0);
            lullwickWakeups.push_back(static_cast<double>(l.wakeups) / kCycles);
            floorWakeups.push_back(static_cast<double>(f.wakeups) / kCycles);
        }
        const double cpu = TrayDesktop::middle(lullwickCpu);
        state.SetIterationTime(cpu);
        state.counters["lullwick_cpu_ms"] = cpu * 1000;
        state.counters["floor_cpu_ms"] = TrayDesktop::middle(floorCpu) * 1000;
        state.counters["cpu_ratio"] = TrayDesktop::middle(ratios);
        state.counters["cpu_ratio_lowest"] = *std::min_element(ratios.begin(), ratios.end());
        state.counters["cpu_ratio_highest"] = *std::max_element(ratios.begin(), ratios.end());
        const double l = TrayDesktop::middle(lullwickWakeups);
        const double f = TrayDesktop::middle(floorWakeups);
        state.counters["lullwick_wakeups"] = l;
        state.counters["floor_wakeups"] = f;
        state.counters["wakeup_ratio"] = f > 0 ? l / f : 0;
        if (desk <= 20) {
            cyclesCpuAt20 = cpu;
        } else if (cyclesCpuAt20 > 0) {
            state.counters["own_ratio"] = cpu / cyclesCpuAt20;
        }
    }
    lullwick->stop();
    floor->stop();
    endCrowd(cycler, 0);
    if (windows) {
        endCrowd(windows, static_cast<std::size_t>(desk));
    }
}
BENCHMARK(BM_WindowOpenAndClose)
    ->Arg(20)
    ->Arg(2000)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMicrosecond);

// From exec until a minute later, with 2,000 windows of distinct apps open; both programs
// start at once on a first run. One start's CPU time varies by a fifth from run to run on a
// shared machine, the loader's share most, so the minute is run several times: each figure is
// the middle one of its runs, with the lowest and highest ratio beside them.
void BM_FirstMinuteBeside2000Windows(benchmark::State& state) {
    const char* configured = std::getenv("LULLWICK_BENCH_MINUTE");
    const int seconds = configured != nullptr ? std::max(1, std::atoi(configured)) : 60;
    const char* configuredRounds = std::getenv("LULLWICK_BENCH_ROUNDS");
    const int rounds = configuredRounds != nullptr ? std::max(1, std::atoi(configuredRounds)) : 3;
    growCrowdTo(2000);
    for (auto _ : state) {
        std::vector<double> lullwickCpu;
        std::vector<double> floorCpu;
        std::vector<double> ratios;
        std::vector<double> lullwickWakeups;
        std::vector<double> floorWakeups;
        for (int round = 0; round < rounds; ++round) {
            const auto start = std::chrono::steady_clock::now();
            auto floor = desktop().launch({LULLWICK_TRAY_FLOOR}, desktop().freshHome());
            auto lullwick = desktop().launch({LULLWICK_BINARY}, desktop().freshHome());
            std::this_thread::sleep_until(start + std::chrono::seconds(seconds));
            const ProcessUse l = ProcessUse::of(lullwick->pid());
            const ProcessUse f = ProcessUse::of(floor->pid());
            lullwick->stop();
            floor->stop();
            lullwickCpu.push_back(l.cpu);
            floorCpu.push_back(f.cpu);
            ratios.push_back(f.cpu > 0 ? l.cpu / f.cpu : 0);
            lullwickWakeups.push_back(static_cast<double>(l.wakeups));
            floorWakeups.push_back(static_cast<double>(f.wakeups));
        }
        state.SetIterationTime(TrayDesktop::middle(lullwickCpu));
        state.counters["lullwick_cpu_ms"] = TrayDesktop::middle(lullwickCpu) * 1000;
        state.counters["floor_cpu_ms"] = TrayDesktop::middle(floorCpu) * 1000;
        state.counters["cpu_ratio"] = TrayDesktop::middle(ratios);
        state.counters["cpu_ratio_lowest"] = *std::min_element(ratios.begin(), ratios.end());
        state.counters["cpu_ratio_highest"] = *std::max_element(ratios.begin(), ratios.end());
        const double l = TrayDesktop::middle(lullwickWakeups);
        const double f = TrayDesktop::middle(floorWakeups);
        state.counters["lullwick_wakeups_per_s"] = l / seconds;
        state.counters["floor_wakeups_per_s"] = f / seconds;
        state.counters["wakeup_ratio"] = f > 0 ? l / f : 0;
    }
}
BENCHMARK(BM_FirstMinuteBeside2000Windows)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The settings window open on the Running tab beside 3,000 windows of distinct apps, left
// alone for 30 s after it settled: the CPU share of that time.
void BM_SettingsWindowIdleBeside3000Windows(benchmark::State& state) {
    constexpr int kSeconds = 30;
    growCrowdTo(3000);
    const std::string home = desktop().freshHome();
    QDir().mkpath(QString::fromStdString(home + "/.config/Lullwick"));
    QFile settings(QString::fromStdString(home + "/.config/Lullwick/Lullwick.conf"));
    if (!settings.open(QIODevice::WriteOnly) ||
        settings.write("[General]\nsettingsTab=running\n") < 0) {
        giveUp("cannot write the settings");
    }
    settings.close();
    auto floor = startDocked(LULLWICK_TRAY_FLOOR, desktop().freshHome());
    auto lullwick = startDocked(LULLWICK_BINARY, home);
    const std::size_t before = clientCount();
    // A second start asks the running one to show its window.
    auto second = desktop().launch({LULLWICK_BINARY}, home);
    waitForClients(before + 1, 30s);
    TrayDesktop::waitUntilIdle({lullwick->pid()}, 2000ms, 60s);
    for (auto _ : state) {
        const ProcessUse l0 = ProcessUse::of(lullwick->pid());
        const ProcessUse f0 = ProcessUse::of(floor->pid());
        std::this_thread::sleep_for(std::chrono::seconds(kSeconds));
        const ProcessUse l = ProcessUse::of(lullwick->pid()) - l0;
        const ProcessUse f = ProcessUse::of(floor->pid()) - f0;
        state.SetIterationTime(l.cpu);
        state.counters["lullwick_cpu_percent"] = l.cpu * 100 / kSeconds;
        state.counters["floor_cpu_percent"] = f.cpu * 100 / kSeconds;
        state.counters["lullwick_wakeups_per_s"] = static_cast<double>(l.wakeups) / kSeconds;
        state.counters["floor_wakeups_per_s"] = static_cast<double>(f.wakeups) / kSeconds;
    }
    lullwick->stop();
    floor->stop();
}
BENCHMARK(BM_SettingsWindowIdleBeside3000Windows)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return runBenchmarksThen(argc, argv, [] {
        crowds.clear();
        running.reset();
    });
}
