// SPDX-License-Identifier: GPL-3.0-or-later
// Exec to tray icon with 3,000 installed apps, on a private desktop with a tray: Lullwick
// against the floor, a Qt 6 tray program that does nothing else. Runs alternate between the
// two, so a busy machine slows both alike; "ratio" is Lullwick's median over the floor's.

#include "BenchDesktop.h"
#include "TrayDesktop.h"

#include <QFile>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <memory>
#include <poll.h>
#include <vector>

namespace {

using namespace lullwick::test;

constexpr int kEntries = 3000;

std::unique_ptr<TrayDesktop> running;

TrayDesktop& desktop() {
    if (!running) {
        running = std::make_unique<TrayDesktop>(kEntries);
    }
    return *running;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

double docked(const std::string& program, const std::string& home) {
    std::unique_ptr<ChildProcess> started;
    const std::optional<double> seconds = desktop().launchUntilDocked({program}, home, started);
    if (!seconds) {
        std::fprintf(stderr, "%s showed no tray icon\n", program.c_str());
        std::exit(1);
    }
    started->stop();
    return *seconds;
}

// The first run in `home` ends once it has stored its default rules, which it does after the
// icon shows; the later runs find them.
void makeSettings(const std::string& home) {
    std::unique_ptr<ChildProcess> started;
    if (!desktop().launchUntilDocked({LULLWICK_BINARY}, home, started)) {
        std::fprintf(stderr, "Lullwick showed no tray icon\n");
        std::exit(1);
    }
    QFile settings(QString::fromStdString(home) +
                   QStringLiteral("/.config/Lullwick/Lullwick.conf"));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!(settings.open(QIODevice::ReadOnly) &&
             settings.readAll().contains("\ndefaultRulesAdded=true\n"))) {
        settings.close();
        if (std::chrono::steady_clock::now() > deadline) {
            std::fprintf(stderr, "the first run stored no default rules within 20 s\n");
            std::exit(1);
        }
        poll(nullptr, 0, 10);
    }
    started->stop();
}

// `firstRun`: every run of Lullwick starts in a new home, with no settings and no folders.
void execToTrayIcon(benchmark::State& state, bool firstRun) {
    TrayDesktop& d = desktop();
    const std::string floorHome = d.freshHome();
    const std::string laterHome = d.freshHome();
    if (!firstRun) {
        makeSettings(laterHome);
    }
    std::vector<double> floors;
    std::vector<double> lullwicks;
    for (auto _ : state) {
        floors.push_back(docked(LULLWICK_TRAY_FLOOR, floorHome));
        const double seconds = docked(LULLWICK_BINARY, firstRun ? d.freshHome() : laterHome);
        lullwicks.push_back(seconds);
        state.SetIterationTime(seconds);
    }
    state.counters["lullwick_ms"] = median(lullwicks) * 1000;
    state.counters["floor_ms"] = median(floors) * 1000;
    state.counters["ratio"] = median(lullwicks) / median(floors);
    state.counters["entries"] = kEntries;
}

void BM_ExecToTrayIconFirstRun(benchmark::State& state) {
    execToTrayIcon(state, true);
}
BENCHMARK(BM_ExecToTrayIconFirstRun)
    ->UseManualTime()
    ->Iterations(15)
    ->Unit(benchmark::kMillisecond);

void BM_ExecToTrayIconLaterRun(benchmark::State& state) {
    execToTrayIcon(state, false);
}
BENCHMARK(BM_ExecToTrayIconLaterRun)
    ->UseManualTime()
    ->Iterations(15)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return runBenchmarksThen(argc, argv, [] { running.reset(); });
}
