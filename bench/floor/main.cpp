// SPDX-License-Identifier: GPL-3.0-or-later
// The floor of the desktop benchmarks: a Qt 6 tray program that does nothing else. It shows
// an icon with a menu of one item and waits, as any tray program must at the least.

#include <QApplication>
#include <QMenu>
#include <QPixmap>
#include <QSystemTrayIcon>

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
    return QApplication::exec();
}
