// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TestDesktop.h"
#include "monitor/workspace/catalog/DesktopEntryCatalog.h"
#include "monitor/workspace/x11/X11Workspace.h"

#include <functional>
#include <memory>
#include <vector>
#include <xcb/xcb.h>

namespace lullwick::test {

/// A private desktop with `apps` fixture apps ("org.bench.App0" …) of `windowsPerApp` windows
/// each, and an X11 workspace that lists them all. Starting the clients is the slow part of a
/// benchmark run, not what it measures. Ends the run with a message when the desktop cannot
/// be set up.
struct BenchDesktop {
    BenchDesktop(int apps, int windowsPerApp);

    TestDesktop desktop;
    DesktopEntryCatalog catalog{QStringList{}};
    XcbConnection connection;
    std::unique_ptr<X11Workspace> workspace;
    std::vector<xcb_window_t> windows;
};

/// Runs the benchmarks named on the command line, then `end`, which stops the desktop: its
/// clients must not outlive the run. The exit status for main.
int runBenchmarksThen(int argc, char** argv, const std::function<void()>& end);

} // namespace lullwick::test
