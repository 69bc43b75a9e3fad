// SPDX-License-Identifier: GPL-3.0-or-later
// Calls one method of Lullwick's GNOME Shell extension and prints the answer's error name, or
// "ok", so a test can call it from a program other than itself:
//   lullwick-gnome-probe List | Minimize ID | Activate ID | Close ID
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 2) {
        std::fputs("usage: lullwick-gnome-probe METHOD [WINDOW]\n", stderr);
        return 2;
    }
    QDBusMessage message = QDBusMessage::createMethodCall(
        QStringLiteral("app.lullwick.Shell"), QStringLiteral("/app/lullwick/Shell"),
        QStringLiteral("app.lullwick.Shell.Windows1"), arguments.at(1));
    if (arguments.size() > 2) {
        message << arguments.at(2).toULongLong();
    }
    const QDBusMessage reply = QDBusConnection::sessionBus().call(message, QDBus::Block, 20000);
    const QString answer =
        reply.type() == QDBusMessage::ErrorMessage ? reply.errorName() : QStringLiteral("ok");
    std::puts(answer.toUtf8().constData());
    return 0;
}
