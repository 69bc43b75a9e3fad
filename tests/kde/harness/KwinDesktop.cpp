// SPDX-License-Identifier: GPL-3.0-or-later
#include "KwinDesktop.h"

#include <QFile>
#include <atomic>
#include <unistd.h>

namespace lullwick::test {

namespace {

// Unique among the tests of this process; the runtime folder makes it unique machine-wide.
std::string nextSocketName() {
    // Counts from 1, so process 4242 gets lullwick-kwin-4242-1, then lullwick-kwin-4242-2.
    static std::atomic<int> count{0};
    return "lullwick-kwin-" + std::to_string(getpid()) + "-" + std::to_string(++count);
}

} // namespace

// KWin reads the permitted interfaces from the desktop file whose Exec is the client's program, so
// `program` must be the path it really runs from.
std::string KwinDesktop::permittingEntry(const std::string& program) {
    return "[Desktop Entry]\nType=Application\nName=Lullwick test\nNoDisplay=true\nExec=" +
           program + "\nX-KDE-Wayland-Interfaces=org_kde_plasma_window_management\n";
}

KwinDesktop::KwinDesktop(Options options) {
    const QString copy = bin_.filePath(QStringLiteral("kwin_wayland"));
    if (!bin_.isValid() || !QFile::copy(QStringLiteral("/usr/bin/kwin_wayland"), copy) ||
        !QFile::setPermissions(copy, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                         QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther)) {
        copyError_ = "cannot copy /usr/bin/kwin_wayland into " + bin_.path().toStdString();
    }
    WaylandCompositor::Options compositor;
    compositor.socketName = nextSocketName();
    // The variable counts when set at all, so the checked KWin must not inherit it. Nor the
    // Plasma session's marks, with which a headless KWin 6 crashes at start.
    compositor.command = {"env",
                          "-u",
                          "KWIN_WAYLAND_NO_PERMISSION_CHECKS",
                          "-u",
                          "KDE_FULL_SESSION",
                          "-u",
                          "KDE_SESSION_VERSION",
                          "dbus-run-session",
                          "--",
                          copy.toStdString(),
                          "--virtual",
                          "--width",
                          "1280",
                          "--height",
                          "800",
                          "--socket",
                          "{socket}",
                          "--no-lockscreen",
                          "--no-global-shortcuts",
                          "--no-kactivities"};
    if (options.xwayland) {
        // KWin starts the programs it is given once Xwayland is up, with its display set.
        const std::string file = bin_.filePath(QStringLiteral("xwayland-display")).toStdString();
        compositor.command.insert(compositor.command.end(),
                                  {"--xwayland", "sh -c 'echo \"$DISPLAY\" > " + file +
                                                     ".new && mv " + file + ".new " + file + "'"});
    }
    if (!options.permissionChecks) {
        compositor.command.erase(compositor.command.begin() + 1, compositor.command.begin() + 3);
        compositor.environment.push_back("KWIN_WAYLAND_NO_PERMISSION_CHECKS=1");
    }
    compositor.environment.insert(compositor.environment.end(),
                                  {"KWIN_COMPOSE=Q", "QT_QPA_PLATFORM=wayland-org.kde.kwin.qpa"});
    // KDE's service index (KWin 6 looks permitted programs up in it) lists only the desktop
    // files of an applications menu, which a Plasma session brings and this desktop does not.
    if (options.permissionChecks) {
        compositor.homeFiles.emplace_back(
            ".config/menus/applications.menu",
            "<!DOCTYPE Menu PUBLIC \"-//freedesktop//DTD Menu 1.0//EN\"\n"
            " \"http://www.freedesktop.org/standards/menu-spec/1.0/menu.dtd\">\n"
            "<Menu><Name>Applications</Name><DefaultAppDirs/><Include><All/></Include></Menu>\n");
    }
    for (size_t i = 0; i < options.permittedPrograms.size(); ++i) {
        compositor.homeFiles.emplace_back(".local/share/applications/lullwick-permitted-" +
                                              std::to_string(i) + ".desktop",
                                          permittingEntry(options.permittedPrograms[i]));
    }
    if (copyError_.empty()) {
        compositor_ = std::make_unique<WaylandCompositor>(compositor);
    }
}

::testing::AssertionResult KwinDesktop::waitForXwayland() {
    if (auto up = isUp(); !up) {
        return up;
    }
    QFile file(bin_.filePath(QStringLiteral("xwayland-display")));
    auto ready = waitUntil(
        [&] {
            if (!file.open(QIODevice::ReadOnly)) {
                return false;
            }
            xwaylandDisplay_ = file.readAll().trimmed().toStdString();
            file.close();
            return !xwaylandDisplay_.empty();
        },
        "KWin starts Xwayland", std::chrono::seconds(30),
        [this] { return compositor_->errorOutput(); });
    return ready;
}

::testing::AssertionResult KwinDesktop::isUp() const {
    // Must come first, as there is no compositor to ask when the copy failed.
    if (!copyError_.empty()) {
        return ::testing::AssertionFailure() << copyError_;
    }
    return compositor_->isUp();
}

} // namespace lullwick::test
