// SPDX-License-Identifier: GPL-3.0-or-later
// The log store writes the whole log after every change and reads it once at start, so a full
// log's round trip through its stored form is the cost that matters.

#include "core/RizuLogStoredForm.h"

#include <benchmark/benchmark.h>
#include <string>

using lullwick::FreedMemory;
using lullwick::Instant;
using lullwick::RizuFailure;
using lullwick::RizuLog;
using lullwick::RizuLogEntry;
using lullwick::RizuOutcome;
using lullwick::StoredForm;
using lullwick::Uuid;
using Action = lullwick::AppRule::Action;

namespace {

// A full log with the mix a real one has: quits with memory, hides, previews and failures.
RizuLog fullLog() {
    // The order matters because fullLog picks by n % 5: entries 0, 5, 10 are plain quits, 3, 8, 13
    // are failures.
    const RizuOutcome outcomes[] = {
        RizuOutcome::quit(), RizuOutcome::hidden(), RizuOutcome::previewed(),
        RizuOutcome::failed(RizuFailure::stillRunning), RizuOutcome::quitAfterWaiting()};
    RizuLog log({}, FreedMemory(123456789012, 150, Instant{763000000.5}));
    // Adds exactly RizuLog::limit entries, the same count BM_LogEncodeDecode expects back after
    // decoding.
    for (unsigned n = 0; n < RizuLog::limit; ++n) {
        Uuid::Bytes bytes{};
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            // The cast keeps the low 8 bits: n = 10, i = 3 gives 310 + 51 = 361, stored as 105. As
            // 31 is odd, any 256 entries in a row get distinct ids.
            bytes[i] = static_cast<std::uint8_t>(n * 31 + i * 17);
        }
        RizuOutcome outcome = outcomes[n % 5];
        // Failures count as quits here too, so three of every five entries carry a memory figure
        // and the action quit.
        bool isQuit = outcome.outcomeCase() != RizuOutcome::Case::hidden &&
                      outcome.outcomeCase() != RizuOutcome::Case::previewed;
        // The step has a fraction, so dates are not whole seconds: n = 2 gives 763291994.25.
        Instant date{763291800.0 + n * 97.125};
        RizuLogEntry entry(Uuid(bytes), date, "org.example.Application" + std::to_string(n % 23),
                           "Application " + std::to_string(n % 23),
                           isQuit ? Action::quit : Action::hide, 30, outcome,
                           isQuit ? std::optional<std::uint64_t>(734003200 + n) : std::nullopt);
        // Previewed entries keep checkedAt as the constructor left it, so the log holds both
        // kinds.
        if (outcome != RizuOutcome::previewed()) {
            entry.checkedAt = date + (isQuit ? 20.0 : 3.0);
        }
        log.add(entry);
    }
    return log;
}

void BM_LogEncode(benchmark::State& state) {
    RizuLog log = fullLog();
    for ([[maybe_unused]] auto _ : state) {
        benchmark::DoNotOptimize(StoredForm<RizuLog>::encode(log));
    }
    // Encodes once more after the timed loop, just to learn the size for the throughput figure.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(StoredForm<RizuLog>::encode(log).size()));
}
BENCHMARK(BM_LogEncode);

void BM_LogDecode(benchmark::State& state) {
    // Encoded once outside the loop, so only decoding is timed.
    std::string stored = StoredForm<RizuLog>::encode(fullLog());
    for ([[maybe_unused]] auto _ : state) {
        auto decoded = StoredForm<RizuLog>::decode(stored);
        // A decode that fails early would give a time that says nothing about a full log, so it
        // ends the run as an error.
        if (!decoded.ok()) {
            state.SkipWithError("the full log did not decode");
            break;
        }
        benchmark::DoNotOptimize(decoded);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(stored.size()));
}
BENCHMARK(BM_LogDecode);

void BM_LogEncodeDecode(benchmark::State& state) {
    RizuLog log = fullLog();
    for ([[maybe_unused]] auto _ : state) {
        auto decoded = StoredForm<RizuLog>::decode(StoredForm<RizuLog>::encode(log));
        // The count is checked as well, since a decode can succeed and still return fewer entries.
        if (!decoded.ok() || decoded->entries.size() != RizuLog::limit) {
            state.SkipWithError("the full log did not survive the round trip");
            break;
        }
        benchmark::DoNotOptimize(decoded);
    }
    state.counters["entries"] = static_cast<double>(log.entries.size());
}
BENCHMARK(BM_LogEncodeDecode);

} // namespace
