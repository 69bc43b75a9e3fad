// SPDX-License-Identifier: GPL-3.0-or-later
// Owns well-known names on the bus at argv[1] for the tests: the names in argv[2..] at once,
// then "own NAME" and "release NAME" read from stdin; ends when stdin closes.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QSocketNotifier>
#include <cstdio>
#include <iostream>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        return 2;
    }
    QDBusConnection bus = QDBusConnection::connectToBus(QString::fromLocal8Bit(argv[1]), "owner");
    if (!bus.isConnected()) {
        return 1;
    }
    for (int i = 2; i < argc; ++i) {
        if (!bus.registerService(QString::fromLocal8Bit(argv[i]))) {
            return 1;
        }
    }
    std::cout << "owned" << std::endl;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        std::string line;
        if (!std::getline(std::cin, line)) {
            QCoreApplication::quit();
            return;
        }
        const QString text = QString::fromStdString(line);
        const QString name = text.section(u' ', 1);
        const bool done = text.startsWith(QLatin1String("own ")) ? bus.registerService(name)
                                                                 : bus.unregisterService(name);
        std::cout << (done ? "done " : "failed ") << line << std::endl;
    });
    return app.exec();
}
