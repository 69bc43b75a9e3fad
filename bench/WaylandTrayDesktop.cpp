// SPDX-License-Identifier: GPL-3.0-or-later
#include "WaylandTrayDesktop.h"

#include "TrayDesktop.h"
#include "Wait.h"

#include <QDir>
#include <QFile>
#include <cstdio>
#include <cstdlib>

namespace lullwick::test {

namespace {

// Builds the desktop in dependency order: desktop files, one compositor, a session bus, then the
// tray's watcher on that bus, with each step checked before the next. Programs started later get
// the results as environment variables, and the watcher's output tells when a program's tray item
// has registered. Homes, logs and desktop files share one temporary folder. A failed step ends the
// process with a message, so callers have no error to handle.
[[noreturn]] void giveUp(const std::string& what) {
    std::fprintf(stderr, "%s\n", what.c_str());
    std::exit(1);
}

} // namespace

WaylandTrayDesktop::WaylandTrayDesktop(Compositor compositor, int entries)
    : compositor_(compositor) {
    // The folder is checked first, since without it there is no path to write under. `environment`
    // passes `share` as XDG_DATA_DIRS, and programs look for `applications` below that.
    if (!folder_.isValid() ||
        !TrayDesktop::writeInstalledApps(folder_.filePath(QStringLiteral("share/applications")),
                                         entries)) {
        giveUp("cannot write the desktop files");
    }
    // Exactly one of `kwin_` and `sway_` is set from here on; later methods test these pointers to
    // choose their branch.
    if (compositor_ == Compositor::kwin) {
        kwin_ = std::make_unique<KwinDesktop>();
        if (const auto up = kwin_->isUp(); !up) {
            giveUp(std::string("KWin did not start: ") + up.message());
        }
        waylandSocket_ = kwin_->socketPath();
    } else {
        sway_ = std::make_unique<TestSway>();
        if (const auto up = sway_->isUp(); !up) {
            giveUp(std::string("sway did not start: ") + up.message());
        }
        waylandSocket_ = sway_->waylandSocket();
    }
    bus_ = std::make_unique<PrivateSessionBus>();
    if (const auto up = bus_->isUp(); !up) {
        giveUp(std::string("the session bus did not start: ") + up.message());
    }
    tray_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{LULLWICK_BENCH_TRAY_WATCHER},
        std::vector<std::string>{"DBUS_SESSION_BUS_ADDRESS=" + bus_->address().toStdString(),
                                 "QT_QPA_PLATFORM=offscreen"},
        -1, folder_.filePath(QStringLiteral("tray.log")).toStdString());
    // The wait also ends when the watcher exits, so an early exit is reported without waiting out
    // the deadline. The second test then tells that exit from a watcher that is ready.
    if (!waitUntil([this] { return tray_->hasOutputLine("ready") || !tray_->isRunning(); },
                   "the tray's watcher", kStartDeadline) ||
        !tray_->isRunning()) {
        giveUp("the tray's watcher did not start");
    }
}

// Stops the watcher while its bus is still up. The members then go in reverse order of
// declaration, so the folder with the homes and logs goes last.
WaylandTrayDesktop::~WaylandTrayDesktop() {
    tray_->stop();
}

std::string WaylandTrayDesktop::freshHome() {
    // The counter only rises, so homes are not shared between calls: home0, then home1.
    const QString home = folder_.filePath(QStringLiteral("home%1").arg(homes_++));
    QDir().mkpath(home);
    // It is the runtime folder too, which must be the user's alone.
    QFile::setPermissions(home, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return home.toStdString();
}

std::string WaylandTrayDesktop::welcomedHome() {
    const std::string home = freshHome();
    // Must match the XDG_CONFIG_HOME that `environment` derives from the same home.
    QDir().mkpath(QString::fromStdString(home + "/.config/Lullwick"));
    QFile settings(QString::fromStdString(home + "/.config/Lullwick/Lullwick.conf"));
    if (!settings.open(QIODevice::WriteOnly) ||
        settings.write("[General]\nwelcomeShown=true\n") < 0) {
        giveUp("cannot write the settings");
    }
    return home;
}

std::vector<std::string> WaylandTrayDesktop::environment(const std::string& home) const {
    // XDG_RUNTIME_DIR is the program's own home, and a bare socket name would be looked up there,
    // so `waylandSocket_` must be an absolute path. The empty DISPLAY names no X server to fall
    // back on.
    std::vector<std::string> env = {
        "WAYLAND_DISPLAY=" + waylandSocket_,
        "XDG_SESSION_TYPE=wayland",
        "QT_QPA_PLATFORM=wayland",
        "DISPLAY=",
        "HOME=" + home,
        "XDG_CONFIG_HOME=" + home + "/.config",
        "XDG_DATA_HOME=" + home + "/.local/share",
        "XDG_CACHE_HOME=" + home + "/.cache",
        "XDG_RUNTIME_DIR=" + home,
        "XDG_DATA_DIRS=" + folder_.filePath(QStringLiteral("share")).toStdString(),
        "DBUS_SESSION_BUS_ADDRESS=" + bus_->address().toStdString(),
    };
    if (kwin_) {
        env.insert(env.end(), {"XDG_CURRENT_DESKTOP=KDE", "SWAYSOCK="});
    } else {
        env.insert(env.end(), {"XDG_CURRENT_DESKTOP=sway", "SWAYSOCK=" + sway_->ipcSocket()});
    }
    return env;
}

std::unique_ptr<ChildProcess>
WaylandTrayDesktop::launchUntilShown(const std::vector<std::string>& argv,
                                     const std::string& home) {
    auto started =
        std::make_unique<ChildProcess>(argv, environment(home), -1, home + "/stderr.log");
    // The line carries the process id, such as `item 4321`, so that one watcher can serve several
    // programs.
    const std::string item = "item " + std::to_string(started->pid());
    if (!waitUntil([&] { return tray_->hasOutputLine(item) || !started->isRunning(); },
                   "the tray item of " + argv.front(), std::chrono::seconds(30)) ||
        !started->isRunning()) {
        QFile log(QString::fromStdString(home + "/stderr.log"));
        giveUp(argv.front() + " showed no tray item; it said: " +
               (log.open(QIODevice::ReadOnly) ? log.readAll().toStdString() : std::string()));
    }
    return started;
}

ChildProcess& WaylandTrayDesktop::launchClient(const std::vector<std::string>& arguments,
                                               std::chrono::milliseconds deadline) {
    std::vector<std::string> argv = {WaylandCompositor::clientPath()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // The compositor's side keeps the process; the caller gets only a reference and must not use
    // it after this desktop is gone.
    ChildProcess& client = sway_ ? sway_->launch(argv) : kwin_->compositor().launch(argv);
    if (!waitUntil([&] { return client.hasOutputLine("ready ") || !client.isRunning(); },
                   "the test client shows its windows", deadline) ||
        !client.isRunning()) {
        giveUp("the test client did not show its windows");
    }
    return client;
}

} // namespace lullwick::test
