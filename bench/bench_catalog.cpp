// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the installed apps: 3,000 desktop files as distributions ship them (a name and a
// comment in 16 languages, an action), all read, or only the few the default rules ask about;
// a first start that writes the cache and a later one that reads it.

#include "monitor/engine/RunningApps.h"
#include "monitor/workspace/catalog/DesktopEntryCatalog.h"
#include "monitor/workspace/catalog/DesktopEntryCatalogCache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>

namespace {

using namespace lullwick;

constexpr int kEntries = 3000;

// The index keeps the name, Exec line and StartupWMClass of each file distinct, so no two entries
// are alike.
QByteArray desktopFile(int index) {
    const QByteArray n = QByteArray::number(index);
    QByteArray text = "[Desktop Entry]\nType=Application\nName=Bench App " + n + "\n";
    for (const char* language : {"de", "fr", "es", "it", "ja", "pt_BR", "ru", "zh_CN", "nl", "pl",
                                 "sv", "tr", "uk", "cs", "fi", "ko"}) {
        text += QByteArray("Name[") + language + "]=Bench App " + n + " " + language + "\n";
        text += QByteArray("Comment[") + language + "]=Does bench things, number " + n + "\n";
    }
    text += "Comment=Does bench things\nExec=bench-app-" + n +
            " %U\nIcon=bench-app\nTerminal=false\nCategories=Utility;\nStartupWMClass=BenchApp" +
            n + "\nActions=new-window;\n\n[Desktop Action new-window]\nName=New Window\n" +
            "Exec=bench-app-" + n + " --new-window\n";
    return text;
}

// The first call writes the files and later calls return the same path, so both benchmarks read
// the same folder. `root` is a static too, which keeps the folder in place until the program
// exits.
const QString& folder() {
    static QTemporaryDir root;
    static const QString applications = [] {
        const QString path = root.filePath(QStringLiteral("applications"));
        QDir().mkpath(path);
        for (int i = 0; i < kEntries; ++i) {
            QFile out(QStringLiteral("%1/org.bench.App%2.desktop").arg(path).arg(i));
            if (!out.open(QIODevice::WriteOnly) || out.write(desktopFile(i)) < 0) {
                std::fprintf(stderr, "cannot write the desktop files\n");
                std::exit(1);
            }
        }
        return path;
    }();
    return applications;
}

void BM_ReadEveryEntry(benchmark::State& state) {
    qsizetype entries = 0;
    for (auto _ : state) {
        // A new one each time: a catalog read before opens only the files changed since.
        const DesktopEntryCatalog catalog({folder()});
        entries = catalog.entries().size();
        benchmark::DoNotOptimize(entries);
    }
    state.counters["entries"] = static_cast<double>(entries);
    state.counters["us_per_entry"] = benchmark::Counter(
        kEntries, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ReadEveryEntry)->Unit(benchmark::kMillisecond);

/// A start as the program makes it: the cache loaded, the folders read, the cache written
/// when the reading changed something. The files here were just written, so they count as
/// settled at once.
qsizetype startWithCache(const DesktopEntryCatalogCache& cache) {
    DesktopEntryCatalog catalog({folder()}, DesktopEntryCatalog::Reading::later);
    if (auto kept = cache.load()) {
        catalog.reuse(std::move(*kept));
    }
    catalog.reload();
    if (catalog.changedAtLastReading() && !cache.save(catalog.snapshot())) {
        std::fprintf(stderr, "cannot write the cache\n");
        std::exit(1);
    }
    benchmark::DoNotOptimize(catalog.entries().size());
    return catalog.filesOpened();
}

const QString& cacheFolder() {
    static QTemporaryDir root;
    static const QString path = root.filePath(QStringLiteral("lullwick"));
    return path;
}

void BM_ColdStartWithoutCache(benchmark::State& state) {
    const DesktopEntryCatalogCache cache(cacheFolder(), -std::chrono::hours(1));
    qsizetype opened = 0;
    for (auto _ : state) {
        QFile::remove(cache.filePath());
        opened = startWithCache(cache);
    }
    state.counters["files_opened"] = static_cast<double>(opened);
}
BENCHMARK(BM_ColdStartWithoutCache)->Unit(benchmark::kMillisecond);

void BM_WarmStartFromCache(benchmark::State& state) {
    const DesktopEntryCatalogCache cache(cacheFolder(), -std::chrono::hours(1));
    QFile::remove(cache.filePath());
    startWithCache(cache);
    qsizetype opened = 0;
    for (auto _ : state) {
        opened = startWithCache(cache);
    }
    state.counters["files_opened"] = static_cast<double>(opened);
    state.counters["cache_kB"] = static_cast<double>(QFileInfo(cache.filePath()).size()) / 1024;
}
BENCHMARK(BM_WarmStartFromCache)->Unit(benchmark::kMillisecond);

void BM_DefaultRulesOnAFirstRun(benchmark::State& state) {
    // Making the list before the loop keeps the writing of the files out of the measurement, even
    // when this benchmark runs alone.
    const QStringList folders{folder()};
    for (auto _ : state) {
        // This overload takes folders, not a catalog, so each pass starts from the files with no
        // catalog read beforehand.
        benchmark::DoNotOptimize(RunningApps::installedDefaults(folders));
    }
}
BENCHMARK(BM_DefaultRulesOnAFirstRun)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
