// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/MemoryTexts.h"
#include "monitor/memory/KernelMemoryPressure.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace lullwick {
namespace {

// What a tick adds: one look at the kernel's two files, parsed. Against the tick's 15 s.
void BM_KernelMemoryRead(benchmark::State& state) {
    KernelMemoryPressure source;
    for (auto _ : state) {
        MemoryReading reading = source.read();
        benchmark::DoNotOptimize(reading);
    }
    state.counters["pressure"] = source.read().pressure ? 1 : 0;
    state.counters["meminfo"] = source.read().availability ? 1 : 0;
    state.counters["trigger"] = source.reportsRises() ? 1 : 0;
}
BENCHMARK(BM_KernelMemoryRead);

void BM_ParsePressure(benchmark::State& state) {
    const char* text = "some avg10=12.50 avg60=4.03 avg300=0.99 total=123456789\n"
                       "full avg10=3.25 avg60=1.00 avg300=0.20 total=2345678\n";
    for (auto _ : state) {
        benchmark::DoNotOptimize(MemoryTexts::pressure(text));
    }
}
BENCHMARK(BM_ParsePressure);

} // namespace
} // namespace lullwick

int main(int argc, char** argv) {
    // The trigger's notifier needs an application object.
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
