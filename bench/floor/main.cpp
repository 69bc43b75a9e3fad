// SPDX-License-Identifier: GPL-3.0-or-later
// The floor of the desktop benchmarks: a Qt 6 tray program that does nothing else. It shows
// an icon with a menu of one item and waits, as any tray program must at the least.
//
// With --timer it also wakes every 15 s on a timer and does nothing then: what the wake-up of a
// tick costs by itself. With --tick it also reads the kernel's two memory files, kept open from
// the start, at each of those wake-ups: the least a program ticking as Lullwick does, and reading
// what it reads, can cost.
//
// With --stat-entries it also lists the XDG applications folders once its icon is up and stats
// each desktop file there, relative to its folder: the least a start that checks every
// installed entry for a change can cost.

#include <QApplication>
#include <QByteArray>
#include <QList>
#include <QMenu>
#include <QPixmap>
#include <QStringList>
#include <QSystemTrayIcon>
#include <QTimer>
#include <array>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QList<QByteArray> applicationFolders() {
    const QByteArray home = qgetenv("HOME");
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    QByteArray dataDirs = qgetenv("XDG_DATA_DIRS");
    if (dataDirs.isEmpty()) {
        dataDirs = "/usr/local/share:/usr/share";
    }
    QList<QByteArray> folders{(dataHome.isEmpty() ? home + "/.local/share" : dataHome) +
                              "/applications"};
    for (const QByteArray& dir : dataDirs.split(':')) {
        if (!dir.isEmpty()) {
            folders.append(dir + "/applications");
        }
    }
    return folders;
}

// Subfolders are entered as a reading of the folders does.
void statEntries(const QByteArray& folder, int depth = 0) {
    DIR* dir = depth <= 16 ? ::opendir(folder.constData()) : nullptr;
    if (dir == nullptr) {
        return;
    }
    struct stat info {};
    while (const dirent* item = ::readdir(dir)) {
        const QByteArrayView name(item->d_name);
        if (name.startsWith('.')) {
            continue;
        }
        if (item->d_type == DT_DIR) {
            statEntries(folder + '/' + item->d_name, depth + 1);
        } else if (name.endsWith(".desktop")) {
            ::fstatat(::dirfd(dir), item->d_name, &info, 0);
        }
    }
    ::closedir(dir);
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QPixmap picture(22, 22);
    picture.fill(Qt::darkCyan);
    QMenu menu;
    menu.addAction(QStringLiteral("Quit"), &application, &QApplication::quit);
    QSystemTrayIcon tray{QIcon(picture)};
    tray.setContextMenu(&menu);
    tray.show();
    QTimer tick;
    const QStringList arguments = QApplication::arguments();
    if (arguments.contains(QStringLiteral("--tick"))) {
        const std::array<int, 2> files{::open("/proc/pressure/memory", O_RDONLY | O_CLOEXEC),
                                       ::open("/proc/meminfo", O_RDONLY | O_CLOEXEC)};
        QObject::connect(&tick, &QTimer::timeout, [files] {
            static std::array<char, 16 * 1024> text;
            for (const int file : files) {
                if (file >= 0 && ::pread(file, text.data(), text.size(), 0) < 0) {
                    break;
                }
            }
        });
    }
    if (arguments.contains(QStringLiteral("--timer")) ||
        arguments.contains(QStringLiteral("--tick"))) {
        tick.start(15000);
    }
    // On the loop's first turn, as Lullwick reads the apps once its icon is up.
    QTimer stat;
    if (arguments.contains(QStringLiteral("--stat-entries"))) {
        stat.setSingleShot(true);
        QObject::connect(&stat, &QTimer::timeout, [] {
            for (const QByteArray& folder : applicationFolders()) {
                statEntries(folder);
            }
        });
        stat.start(0);
    }
    return QApplication::exec();
}
