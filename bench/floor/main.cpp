// SPDX-License-Identifier: GPL-3.0-or-later
// The floor of the desktop benchmarks: a Qt 6 tray program that does nothing else. It shows
// an icon with a menu of one item and waits, as any tray program must at the least.
//
// With --timer it also wakes every 15 s on a timer and does nothing then: what the wake-up of a
// tick costs by itself. With --tick it also reads the kernel's two memory files, kept open from
// the start, at each of those wake-ups: the least a program ticking as Lullwick does, and reading
// what it reads, can cost.

#include <QApplication>
#include <QMenu>
#include <QPixmap>
#include <QStringList>
#include <QSystemTrayIcon>
#include <QTimer>
#include <array>
#include <fcntl.h>
#include <unistd.h>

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
    return QApplication::exec();
}
