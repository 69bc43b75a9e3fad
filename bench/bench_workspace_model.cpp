// SPDX-License-Identifier: GPL-3.0-or-later
// The shared app-ID rules and the reads of a toplevel workspace.
#include "monitor/testing/InMemoryToplevelSource.h"
#include "monitor/workspace/model/AppIdentity.h"
#include "monitor/workspace/model/InstanceModel.h"
#include "monitor/workspace/toplevel/ToplevelWorkspace.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace lullwick {
namespace {

constexpr int kEntries = 2000;
constexpr int kWindows = 500;

// A catalog of `kEntries` installed apps, a fifth of them with a StartupWMClass, read once.
const DesktopEntryCatalog& catalog() {
    // Declared before the catalog, so it is destroyed after it, and the folder lasts for the whole
    // run.
    static QTemporaryDir dir;
    // The lambda runs on the first call only. Both benchmarks call catalog() ahead of their timed
    // loops, so writing and reading the 2,000 files is not measured.
    static std::unique_ptr<DesktopEntryCatalog> catalog = [] {
        const QString folder = dir.filePath("applications");
        QDir().mkpath(folder);
        for (int i = 0; i < kEntries; ++i) {
            QFile file(folder + QStringLiteral("/org.example.App%1.desktop").arg(i));
            if (!file.open(QIODevice::WriteOnly)) {
                // Ends the run rather than measure against a smaller catalog; a folder that could
                // not be made also ends up here.
                std::abort();
            }
            QByteArray text = "[Desktop Entry]\nType=Application\nExec=app\nName=App " +
                              QByteArray::number(i) + "\n";
            if (i % 5 == 0) {
                text += "StartupWMClass=AppClass" + QByteArray::number(i) + "\n";
            }
            file.write(text);
        }
        return std::make_unique<DesktopEntryCatalog>(QStringList{folder});
    }();
    return *catalog;
}

// What `kWindows` windows say about themselves, in the mix of a busy desktop: GTK and KDE IDs,
// Wayland app IDs that are installed, match a StartupWMClass, or match nothing but a bus name,
// and X11 windows known only by WM_CLASS, some installed, some not.
std::vector<AppIdentity::Clues> windows() {
    std::vector<AppIdentity::Clues> all;
    for (int i = 0; i < kWindows; ++i) {
        AppIdentity::Clues c;
        // 7 and 2,000 share no factor, so the 500 windows pick 500 different entries spread over
        // the catalog: window 285 gets 1995, window 286 wraps round to 2.
        const int app = (i * 7) % kEntries;
        switch (i % 6) {
        case 0:
            c.gtkApplicationId = QStringLiteral("org.example.App%1").arg(app);
            break;
        case 1:
            c.kdeDesktopFile = QStringLiteral("org.example.App%1.desktop").arg(app);
            break;
        case 2:
            c.appId = QStringLiteral("org.example.App%1").arg(app);
            break;
        case 3:
            // Rounding down to a multiple of 5 hits an entry that has a StartupWMClass: window 3
            // gives 21, then 20. The lower case differs from the "AppClass20" in the file, so a
            // match has to ignore case.
            c.appId = QStringLiteral("appclass%1").arg(app - app % 5);
            break;
        case 4:
            c.appId = QStringLiteral("app%1").arg(app);
            // The installed ID comes second, so the first bus name has to be passed over to find
            // it.
            c.busNames = {QStringLiteral("org.freedesktop.Other"),
                          QStringLiteral("org.example.App%1").arg(app)};
            break;
        default:
            c.wmInstance = QStringLiteral("tool%1").arg(i);
            // Windows 5, 17, 29 and so on name an existing StartupWMClass (window 5: 35,
            // "AppClass35"); windows 11, 23 and so on get a "Tool" class that no entry has.
            c.wmClass = i % 12 == 5 ? QStringLiteral("AppClass%1").arg(app - app % 5)
                                    : QStringLiteral("Tool%1").arg(i);
            break;
        }
        all.push_back(std::move(c));
    }
    return all;
}

void BM_AppIdentityOf500Windows(benchmark::State& state) {
    const DesktopEntryCatalog& installed = catalog();
    const auto clues = windows();
    const std::optional<QString> own = QStringLiteral("app.lullwick.Lullwick");
    qsizetype named = 0;
    for (auto _ : state) { // NOLINT(clang-analyzer-deadcode.DeadStores)
        for (const auto& c : clues) {
            // Summing the lengths uses each result, so the compiler cannot drop the calls.
            named += AppIdentity::resolve(c, installed, own).appId.size();
        }
    }
    benchmark::DoNotOptimize(named);
    state.counters["windows"] = kWindows;
    // Counted from the catalog itself, so it shows how many entries were really read.
    state.counters["entries"] = static_cast<double>(installed.entries().size());
}
BENCHMARK(BM_AppIdentityOf500Windows)->Unit(benchmark::kMicrosecond);

// One tick's reads over a desktop of `range(0)` windows, a third of them dialogs.
void BM_ToplevelTickRead(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    auto source = std::make_unique<InMemoryToplevelSource>();
    // The workspace takes over the source below; moving the unique_ptr leaves the object in place,
    // so this pointer stays valid as long as the workspace lives.
    InMemoryToplevelSource* desktop = source.get();
    // IDs start at 1 because a parent of 0 stands for no parent here.
    for (int i = 1; i <= count; ++i) {
        ToplevelWindow w;
        w.id = static_cast<quint64>(i);
        // Neighbouring windows share an app: 2 and 3 are both App1, and 3 is a dialog of 2. Window
        // 1 is alone in App0, so 100 windows give 51 different IDs.
        w.appId = QStringLiteral("org.example.App%1").arg(i / 2);
        w.parent = i % 3 == 0 ? static_cast<quint64>(i - 1) : 0;
        w.normalType = w.parent == 0;
        w.active = i == 1;
        desktop->setWindow(w);
    }
    ToplevelWorkspace workspace(std::move(source), catalog(), std::nullopt);
    desktop->commit();
    // Taken after the commit, so calls made while setting up are left out of requests_per_tick.
    const quint64 before = desktop->callCount();
    int seen = 0;
    for (auto _ : state) { // NOLINT(clang-analyzer-deadcode.DeadStores)
        for (const auto& app : workspace.runningApplications()) {
            // The four flags add up as 0 or 1 each, which keeps every read in use; the two strings
            // below need DoNotOptimize for that.
            seen += app->isRegular() + app->isActive() + app->isHidden() + app->isTerminated();
            benchmark::DoNotOptimize(app->bundleIdentifier());
            benchmark::DoNotOptimize(app->localizedName());
        }
    }
    benchmark::DoNotOptimize(seen);
    state.counters["apps"] = static_cast<double>(workspace.runningApplications().size());
    state.counters["requests_per_tick"] = static_cast<double>(desktop->callCount() - before) /
                                          static_cast<double>(state.iterations());
}
BENCHMARK(BM_ToplevelTickRead)->Arg(100)->Arg(500)->Unit(benchmark::kMicrosecond);

struct NoActions : WindowActions {
    bool canAct() const override { return true; }
    void minimize(const QList<quint64>&) override {}
    qsizetype close(const QList<quint64>& windows) override { return windows.size(); }
    bool requestUpdate() override { return false; }
};

// One window's title changing on a desktop of `range(0)` windows, four to a client, a third of
// them dialogs; with `range(1)` each client's windows name three apps the way LibreOffice's do
// (a toolkit ID, raw names), so every update puts them together under the surest; without,
// every ID is installed and names its own app.
void BM_ModelChangeOfOneWindow(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const bool mixed = state.range(1) != 0;
    using Strength = AppIdentity::Strength;
    QList<InstanceWindow> windows;
    for (int i = 1; i <= count; ++i) {
        InstanceWindow w;
        w.id = static_cast<quint64>(i);
        w.client = static_cast<quint64>(1 + (i - 1) / 4);
        w.parent = i % 3 == 0 ? static_cast<quint64>(i - 1) : 0;
        w.normalType = w.parent == 0;
        const int kind = (i - 1) % 4;
        w.appId = mixed && kind != 0 ? QStringLiteral("soffice%1").arg(kind)
                                     : QStringLiteral("org.example.App%1").arg(i);
        w.strength = !mixed || kind == 0 ? Strength::installed
                     : kind == 1         ? Strength::toolkit
                                         : Strength::raw;
        windows.append(w);
    }
    NoActions actions;
    InstanceModel model(actions, -1);
    model.update(windows, 1);
    quint64 changes = 0;
    for (auto _ : state) { // NOLINT(clang-analyzer-deadcode.DeadStores)
        InstanceWindow& w = windows[static_cast<qsizetype>(changes++ % windows.size())];
        w.minimized = !w.minimized;
        model.change({w}, {}, 1);
    }
    state.counters["apps"] = static_cast<double>(model.runningApplications().size());
}
BENCHMARK(BM_ModelChangeOfOneWindow)
    ->Args({100, 0})
    ->Args({100, 1})
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Unit(benchmark::kMicrosecond);

// One window of a new app opened and closed again on a desktop of `range(0)` windows of
// distinct apps, through a toplevel workspace and its model; per cycle.
void BM_ToplevelWindowOpenAndClose(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    auto source = std::make_unique<InMemoryToplevelSource>();
    InMemoryToplevelSource* desktop = source.get();
    for (int i = 1; i <= count; ++i) {
        ToplevelWindow w;
        w.id = static_cast<quint64>(i);
        w.appId = QStringLiteral("org.example.Open%1").arg(i);
        w.active = i == 1;
        desktop->setWindow(w);
    }
    ToplevelWorkspace workspace(std::move(source), catalog(), std::nullopt);
    desktop->commit();
    ToplevelWindow cycled;
    cycled.id = static_cast<quint64>(count) + 1;
    cycled.appId = QStringLiteral("org.example.Cycled");
    for (auto _ : state) { // NOLINT(clang-analyzer-deadcode.DeadStores)
        desktop->setWindow(cycled);
        desktop->commit();
        desktop->removeWindow(cycled.id);
        desktop->commit();
    }
    state.counters["apps"] = static_cast<double>(workspace.runningApplications().size());
}
BENCHMARK(BM_ToplevelWindowOpenAndClose)->Arg(20)->Arg(2000)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace lullwick

int main(int argc, char** argv) {
    // Exists before any benchmark runs and outlives them all.
    QCoreApplication application(argc, argv);
    // Takes the library's own flags, such as a filter, out of argc and argv.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
