// SPDX-License-Identifier: GPL-3.0-or-later
// The first 5 s of a start with 3,000 installed apps, on a private desktop with a tray: Lullwick
// against the floor, a Qt 6 tray program that does nothing else, both started at the same
// moment. By then Lullwick has settled: its icon is up, the apps are read, the first tick ran.
//
// - FirstRun: a new home, as on the first run after installing (welcome window, default rules,
//   no catalog cache).
// - StartWithoutCache: a home with settings but no catalog cache, as after the cache was
//   cleared.
// - LaterStart: the same home again, with the cache the start before it wrote.
//
// CPU time is read from /proc at 5 s, as the other whole-program benchmarks do, the middle of
// LULLWICK_BENCH_ROUNDS rounds (7 unless set); "ratio" is Lullwick's middle over the floor's,
// and the lowest and highest ratio of one round stand beside it. A second floor starts beside
// them, the same tray program that also lists the applications folders once its icon is up and
// stats every desktop file there ("stat_floor_ms"): the least a start that checks each entry
// for a change can cost; "ratio_to_stat_floor" is Lullwick's middle over its. The file opens, reads
// and stats (openat, read, statx and newfstatat calls) of the same 5 s are counted in one more
// round of each under `strace -f -c`, apart, so that the tracing costs none of the CPU figures.

#include "BenchDesktop.h"
#include "TrayDesktop.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace lullwick::test;
using namespace std::chrono_literals;

constexpr int kEntries = 3000;
constexpr auto kWindow = 5s;

std::unique_ptr<TrayDesktop> running;

TrayDesktop& desktop() {
    if (!running) {
        running = std::make_unique<TrayDesktop>(kEntries);
        // A start must find the installed files settled, as they are on a real system: the
        // cache leaves out a file changed within its last 2 s.
        std::this_thread::sleep_for(3s);
    }
    return *running;
}

[[noreturn]] void giveUp(const std::string& what) {
    std::fprintf(stderr, "%s\n", what.c_str());
    std::exit(1);
}

int rounds() {
    const char* configured = std::getenv("LULLWICK_BENCH_ROUNDS");
    return configured != nullptr ? std::max(1, std::atoi(configured)) : 7;
}

double middle(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

QString cacheOf(const std::string& home) {
    return QString::fromStdString(home) + QStringLiteral("/.cache/lullwick");
}

bool hasCache(const std::string& home) {
    return QFile::exists(cacheOf(home) + QStringLiteral("/catalog"));
}

// Where each program of a start lives: a new home each time for a first run, else the same.
struct Homes {
    std::string lullwick;
    std::string floor;
    std::string statFloor;
};

enum class Kind { firstRun, withoutCache, later };

// Makes ready the homes of the next start of `kind`.
void prepare(Kind kind, Homes& homes) {
    if (kind == Kind::firstRun || homes.lullwick.empty()) {
        homes = {desktop().freshHome(), desktop().freshHome(), desktop().freshHome()};
    }
    if (kind == Kind::withoutCache) {
        QDir(cacheOf(homes.lullwick)).removeRecursively();
    }
}

struct Use {
    double lullwick = 0;
    double floor = 0;
    double statFloor = 0;
};

// The three programs from exec to `kWindow` later; each one's CPU seconds then.
Use fiveSeconds(const Homes& homes) {
    const auto start = std::chrono::steady_clock::now();
    auto floor = desktop().launch({LULLWICK_TRAY_FLOOR}, homes.floor);
    auto statFloor = desktop().launch({LULLWICK_TRAY_FLOOR, "--stat-entries"}, homes.statFloor);
    auto lullwick = desktop().launch({LULLWICK_BINARY}, homes.lullwick);
    std::this_thread::sleep_until(start + kWindow);
    const Use use{ProcessUse::of(lullwick->pid()).cpu, ProcessUse::of(floor->pid()).cpu,
                  ProcessUse::of(statFloor->pid()).cpu};
    if (!lullwick->isRunning() || !floor->isRunning() || !statFloor->isRunning()) {
        giveUp("a program ended during its first 5 s");
    }
    lullwick->stop();
    floor->stop();
    statFloor->stop();
    return use;
}

// The calls of each kind in `strace -c` output; "read" is read(2) of every kind of file.
std::map<std::string, double> callsIn(const std::string& path) {
    std::ifstream in(path);
    std::map<std::string, double> calls;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::vector<std::string> words;
        for (std::string word; fields >> word;) {
            words.push_back(word);
        }
        // "% time seconds usecs/call calls [errors] syscall"
        if (words.size() >= 5 && std::isdigit(static_cast<unsigned char>(words[0][0])) != 0) {
            calls[words.back()] = std::atof(words[3].c_str());
        }
    }
    return calls;
}

struct Calls {
    double opens = 0;
    double reads = 0;
    double stats = 0;
};

// strace stops tracing and prints its count when it gets SIGTERM itself: what the traced
// program does while it is stopped after is not counted.
Calls tracedCalls(std::unique_ptr<ChildProcess>& traced, const std::string& output) {
    ::kill(traced->pid(), SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (traced->isRunning() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(10ms);
    }
    traced->stop();
    const auto calls = callsIn(output);
    const auto count = [&](const char* name) {
        const auto found = calls.find(name);
        return found != calls.end() ? found->second : 0;
    };
    if (calls.empty()) {
        giveUp("strace counted nothing in " + output);
    }
    return {count("openat") + count("open"), count("read"),
            count("statx") + count("newfstatat") + count("stat") + count("lstat")};
}

std::pair<Calls, Calls> tracedFiveSeconds(const Homes& homes) {
    const auto traced = [](const char* program, const std::string& home) {
        const std::string output = home + "/strace.txt";
        QFile::remove(QString::fromStdString(output));
        return std::pair{
            desktop().launch({"strace", "-f", "-c", "-o", output, "-e",
                              "trace=openat,open,read,statx,newfstatat,stat,lstat", program},
                             home),
            output};
    };
    const auto start = std::chrono::steady_clock::now();
    auto [floor, floorOutput] = traced(LULLWICK_TRAY_FLOOR, homes.floor);
    auto [lullwick, lullwickOutput] = traced(LULLWICK_BINARY, homes.lullwick);
    std::this_thread::sleep_until(start + kWindow);
    const Calls l = tracedCalls(lullwick, lullwickOutput);
    const Calls f = tracedCalls(floor, floorOutput);
    return {l, f};
}

void firstFiveSeconds(benchmark::State& state, Kind kind) {
    Homes homes;
    if (kind != Kind::firstRun) {
        // A first run makes the settings (and the cache) the later starts find.
        prepare(Kind::firstRun, homes);
        fiveSeconds(homes);
        if (!hasCache(homes.lullwick)) {
            giveUp("the first run wrote no catalog cache within 5 s");
        }
    }
    for (auto _ : state) { // NOLINT(clang-analyzer-deadcode.DeadStores): the loop's idiom
        std::vector<double> lullwickCpu;
        std::vector<double> floorCpu;
        std::vector<double> statFloorCpu;
        std::vector<double> ratios;
        for (int round = 0; round < rounds(); ++round) {
            prepare(kind, homes);
            const Use use = fiveSeconds(homes);
            // Settled: the cache is written after the apps were read and the first tick ran.
            if (!hasCache(homes.lullwick)) {
                giveUp("Lullwick had not read the apps within 5 s");
            }
            lullwickCpu.push_back(use.lullwick);
            floorCpu.push_back(use.floor);
            statFloorCpu.push_back(use.statFloor);
            ratios.push_back(use.floor > 0 ? use.lullwick / use.floor : 0);
        }
        prepare(kind, homes);
        const auto [l, f] = tracedFiveSeconds(homes);
        state.SetIterationTime(middle(lullwickCpu));
        state.counters["lullwick_ms"] = middle(lullwickCpu) * 1000;
        state.counters["floor_ms"] = middle(floorCpu) * 1000;
        state.counters["ratio"] = middle(floorCpu) > 0 ? middle(lullwickCpu) / middle(floorCpu) : 0;
        state.counters["ratio_lowest"] = *std::min_element(ratios.begin(), ratios.end());
        state.counters["ratio_highest"] = *std::max_element(ratios.begin(), ratios.end());
        state.counters["stat_floor_ms"] = middle(statFloorCpu) * 1000;
        state.counters["ratio_to_stat_floor"] =
            middle(statFloorCpu) > 0 ? middle(lullwickCpu) / middle(statFloorCpu) : 0;
        state.counters["lullwick_opens"] = l.opens;
        state.counters["floor_opens"] = f.opens;
        state.counters["lullwick_reads"] = l.reads;
        state.counters["floor_reads"] = f.reads;
        state.counters["lullwick_stats"] = l.stats;
        state.counters["floor_stats"] = f.stats;
    }
}

void BM_FirstFiveSecondsFirstRun(benchmark::State& state) {
    firstFiveSeconds(state, Kind::firstRun);
}
BENCHMARK(BM_FirstFiveSecondsFirstRun)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_FirstFiveSecondsStartWithoutCache(benchmark::State& state) {
    firstFiveSeconds(state, Kind::withoutCache);
}
BENCHMARK(BM_FirstFiveSecondsStartWithoutCache)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_FirstFiveSecondsLaterStart(benchmark::State& state) {
    firstFiveSeconds(state, Kind::later);
}
BENCHMARK(BM_FirstFiveSecondsLaterStart)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return runBenchmarksThen(argc, argv, [] { running.reset(); });
}
