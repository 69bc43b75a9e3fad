// SPDX-License-Identifier: GPL-3.0-or-later
// The tray of the Wayland desktop benchmarks: the StatusNotifierWatcher and host the tray tests
// use, in a process of its own on the session bus it is given, so the programs measured can
// show their items on a compositor that has no tray itself.
//
// Prints "ready" once it holds the watcher's name, then "item PID" as each item registers.

#include "StatusNotifierHost.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    lullwick::test::StatusNotifierHost host(bus);
    if (!bus.isConnected() || !host.start()) {
        std::fputs("cannot take the watcher's name on the session bus\n", stderr);
        return 1;
    }
    const auto say = [](const std::string& line) {
        std::fputs((line + "\n").c_str(), stdout);
        std::fflush(stdout);
    };
    QObject::connect(&host, &lullwick::test::StatusNotifierHost::StatusNotifierItemRegistered,
                     &application, [&] {
                         const auto pid = bus.interface()->servicePid(host.items().back().service);
                         say("item " + std::to_string(pid.isValid() ? pid.value() : 0));
                     });
    say("ready");
    return QCoreApplication::exec();
}
