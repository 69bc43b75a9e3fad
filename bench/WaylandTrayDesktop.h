// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ChildProcess.h"
#include "KwinDesktop.h"
#include "PrivateSessionBus.h"
#include "TestSway.h"

#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

namespace lullwick::test {

/// A private headless Wayland desktop with a tray, the Wayland side of `TrayDesktop`: KWin
/// (kwin_wayland --virtual) or sway as the tests start them, a session bus of its own with the
/// tray tests' StatusNotifierWatcher and host on it, and `entries` desktop files that the
/// programs started here see as the system's installed apps. Each program gets a home of its
/// own, this display and this bus; on KWin it sees a Plasma session, on sway a sway one.
/// Ends the run with a message when the desktop cannot be set up.
class WaylandTrayDesktop {
public:
    enum class Compositor { kwin, sway };

    WaylandTrayDesktop(Compositor compositor, int entries);
    ~WaylandTrayDesktop();
    WaylandTrayDesktop(const WaylandTrayDesktop&) = delete;
    WaylandTrayDesktop& operator=(const WaylandTrayDesktop&) = delete;

    Compositor compositor() const { return compositor_; }

    /// A new empty home folder, as on a first run.
    std::string freshHome();
    /// A home whose Lullwick has been run before: no welcome window opens beside the item.
    std::string welcomedHome();
    /// Starts the program with `home` and waits until its tray item has registered.
    std::unique_ptr<ChildProcess> launchUntilShown(const std::vector<std::string>& argv,
                                                   const std::string& home);
    /// Starts the Wayland test client with these options and waits until it is ready, at most
    /// `deadline`. The compositor stops it at the latest when it goes.
    ChildProcess& launchClient(const std::vector<std::string>& arguments,
                               std::chrono::milliseconds deadline);

private:
    std::vector<std::string> environment(const std::string& home) const;

    Compositor compositor_;
    QTemporaryDir folder_;
    std::unique_ptr<KwinDesktop> kwin_;
    std::unique_ptr<TestSway> sway_;
    std::unique_ptr<PrivateSessionBus> bus_;
    std::unique_ptr<ChildProcess> tray_;
    std::string waylandSocket_;
    int homes_ = 0;
};

} // namespace lullwick::test
