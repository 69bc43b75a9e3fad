// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchDesktop.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace lullwick::test {

namespace {

// std::exit flushes the standard streams and runs the static destructors. [[noreturn]] tells the
// compiler that nothing after a call is reached.
[[noreturn]] void giveUp(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::exit(1);
}

} // namespace

BenchDesktop::BenchDesktop(int apps, int windowsPerApp) {
    if (!desktop.isUp()) {
        giveUp(desktop.isUp().message());
    }
    // Every program is launched before the first is waited for, so the clients start side by side.
    std::vector<ChildProcess*> programs;
    for (int i = 0; i < apps; ++i) {
        programs.push_back(&desktop.launchFixture({"--app-id", "org.bench.App" + std::to_string(i),
                                                   "--windows", std::to_string(windowsPerApp)}));
    }
    // Waiting goes in launch order, so `windows` ends up grouped by app, with App0's first.
    for (ChildProcess* program : programs) {
        std::vector<xcb_window_t> found;
        if (!desktop.waitForClients(*program, windowsPerApp, &found, 20s)) {
            giveUp("the fixtures' windows were not managed");
        }
        windows.insert(windows.end(), found.begin(), found.end());
    }
    connection = desktop.connect();
    // The workspace gets the bare pointer while the struct keeps ownership. `connection` is
    // declared before `workspace`, so it is destroyed after it.
    workspace = std::make_unique<X11Workspace>(connection.get(), 0, catalog, std::nullopt);
    if (!waitUntil([&] { return workspace->runningApplications().size() == apps; },
                   "the workspace to list every app", 20s)) {
        giveUp("the workspace did not list the apps");
    }
}

int runBenchmarksThen(int argc, char** argv, const std::function<void()>& end) {
    benchmark::Initialize(&argc, argv);
    // Initialize has already taken the flags it knows out of argv, so what is left is a mistake
    // and ends the run before any benchmark.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    end();
    return 0;
}

} // namespace lullwick::test
