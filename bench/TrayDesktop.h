#pragma once

#include "TestDesktop.h"

#include <QTemporaryDir>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <xcb/xcb.h>

namespace lullwick::test {

/// What a process has used so far, over all its live threads.
struct ProcessUse {
    /// CPU time in seconds.
    double cpu = 0;
    /// Times a thread gave up the CPU to wait: each is one wake-up later.
    long wakeups = 0;

    ProcessUse operator-(const ProcessUse& other) const {
        return {cpu - other.cpu, wakeups - other.wakeups};
    }
    static ProcessUse of(pid_t pid);
};

/// A private desktop with a tray: Xvfb, openbox and tint2, and a folder of `entries` desktop
/// files that the programs started here see as the system's installed apps. Each program gets
/// a home of its own (`freshHome` for a first run), no session bus, and this display.
class TrayDesktop {
public:
    explicit TrayDesktop(int entries);

    TestDesktop& desktop() { return desktop_; }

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
};

} // namespace lullwick::test
