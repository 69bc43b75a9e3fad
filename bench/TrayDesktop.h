// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TestDesktop.h"

#include <QTemporaryDir>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <xcb/xcb.h>

namespace lullwick::test {

/// What a process has used so far, over all its live threads.
struct ProcessUse {
    struct Thread {
        double cpu = 0;
        long wakeups = 0;
    };
    /// CPU time in seconds.
    double cpu = 0;
    /// Times a thread gave up the CPU to wait: each is one wake-up later.
    long wakeups = 0;
    std::map<pid_t, Thread> threads;

    /// What was used since `before`: a thread that started since counts whole, one that
    /// ended since is left out (its last figures died with it).
    ProcessUse operator-(const ProcessUse& before) const;
    static ProcessUse of(pid_t pid);
    /// The memory the process holds for itself, in kB: Pss_Anon + Pss_Shmem + SwapPss.
    static double ownMemoryKb(pid_t pid);
};

/// A private desktop with a tray: Xvfb, openbox and tint2, and a folder of `entries` desktop
/// files that the programs started here see as the system's installed apps (or, with
/// `typicalApps`, the first 200 of them, as many as an ordinary desktop has). Each program gets
/// a home of its own (`freshHome` for a first run), no session bus, and this display.
class TrayDesktop {
public:
    static constexpr int typicalEntries = 200;

    explicit TrayDesktop(int entries);

    /// Programs started from now on see only `typicalEntries` installed apps, or all again.
    void setTypicalApps(bool typical) { typicalApps_ = typical; }

    TestDesktop& desktop() { return desktop_; }

    /// Writes `count` desktop files as distributions ship them ("org.bench.App0" …) into the
    /// folder `applications`; false when one cannot be written.
    static bool writeInstalledApps(const QString& applications, int count);

    /// A new empty home folder, as on a first run.
    std::string freshHome();
    /// Starts the program with `home` and waits until its tray icon is docked in the panel.
    /// The seconds from the start to the icon, or none when no icon came within 20 s.
    std::optional<double> launchUntilDocked(const std::vector<std::string>& argv,
                                            const std::string& home,
                                            std::unique_ptr<ChildProcess>& started);
    /// Starts the program with `home` without waiting.
    std::unique_ptr<ChildProcess> launch(const std::vector<std::string>& argv,
                                         const std::string& home);
    /// Waits until the window manager has set no property of the root window for `quiet`:
    /// it is done with the windows it was given. At most `deadline`.
    void waitUntilDesktopQuiet(std::chrono::milliseconds quiet, std::chrono::milliseconds deadline);
    /// Waits until neither process has woken for `quiet`, at most `deadline`.
    static void waitUntilIdle(const std::vector<pid_t>& pids, std::chrono::milliseconds quiet,
                              std::chrono::milliseconds deadline);
    /// What each of the `ticking` programs (on 15-s timers) used over `ticks` of its own ticks,
    /// from just after one to halfway between the last and the next: a window of just that many
    /// ticks' length holds one more or not by how the timer's slack falls. The first program's
    /// window is also the one `silent` is measured over, into `silentUse`. Ends the run with a
    /// message when one does not wake within 30 s.
    static std::vector<ProcessUse> overOwnTicks(const std::vector<pid_t>& ticking, pid_t silent,
                                                int ticks, ProcessUse& silentUse);
    /// Lullwick's tick beside three floors: `silent`, `timer` (wakes on the same 15-s timer) and
    /// `ticking` (also reads the kernel's memory files), per tick in microseconds over `rounds`
    /// rounds of `ticks` ticks each. Each figure is the middle round's, by its counter's name,
    /// with the lowest and highest round above the timer floor beside them.
    static std::map<std::string, double> tickFigures(pid_t lullwick, pid_t silent, pid_t timer,
                                                     pid_t ticking, int rounds, int ticks);
    /// The middle of `values`, which holds at least one.
    static double middle(std::vector<double> values);

private:
    std::vector<std::string> environment(const std::string& home) const;
    bool waitForTray();

    TestDesktop desktop_;
    QTemporaryDir folder_;
    std::unique_ptr<ChildProcess> panel_;
    XcbConnection watch_;
    quint32 resourceMask_ = 0;
    quint32 panelClient_ = 0;
    int homes_ = 0;
    bool typicalApps_ = false;
};

} // namespace lullwick::test
