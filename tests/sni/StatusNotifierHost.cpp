// SPDX-License-Identifier: GPL-3.0-or-later
#include "StatusNotifierHost.h"

#include <QCoreApplication>

namespace lullwick::test {

// Plays the tray's watcher, and its host if asked, on a single bus connection. Nothing is exported
// until start(), which publishes the object and then claims the watcher's name. Items that
// register are recorded for the test and announced by signal, and the destructor takes the object
// and the watcher's name off the bus again.
StatusNotifierHost::StatusNotifierHost(QDBusConnection connection)
    : connection_(std::move(connection)) {}

StatusNotifierHost::~StatusNotifierHost() {
    connection_.unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
    connection_.unregisterService(QStringLiteral("org.kde.StatusNotifierWatcher"));
}

bool StatusNotifierHost::start(bool withHost) {
    if (!connection_.registerObject(QStringLiteral("/StatusNotifierWatcher"), this,
                                    QDBusConnection::ExportAllSlots |
                                        QDBusConnection::ExportAllSignals |
                                        QDBusConnection::ExportAllProperties)) {
        return false;
    }
    if (withHost && !registerHost()) {
        return false;
    }
    // The name comes last because programs look for the watcher by it and may call at once: by
    // then the object answers, and a host that was asked for is already registered.
    return connection_.registerService(QStringLiteral("org.kde.StatusNotifierWatcher"));
}

bool StatusNotifierHost::registerHost() {
    // The host is this same connection, as in a panel that is watcher and host at once.
    const QString host =
        QStringLiteral("org.kde.StatusNotifierHost-%1").arg(QCoreApplication::applicationPid());
    if (!connection_.registerService(host)) {
        return false;
    }
    // Calls the slot directly instead of over the bus, so the flag and the signal are the same as
    // for a host that registers from outside.
    RegisterStatusNotifierHost(host);
    return true;
}

// Qt fills in `message` from the incoming call, so callers pass just the string. If ":1.7" sends
// "/Tray", the item is kept as ":1.7" with "/Tray" and announced as ":1.7/Tray".
void StatusNotifierHost::RegisterStatusNotifierItem(const QString& service,
                                                    const QDBusMessage& message) {
    // An item names its bus name, or only its object path on the caller's connection.
    Item item = service.startsWith(u'/') ? Item{message.service(), service}
                                         : Item{service, QStringLiteral("/StatusNotifierItem")};
    itemAddresses_.push_back(item);
    items_.push_back(item.service + item.path);
    emit StatusNotifierItemRegistered(item.service + item.path);
}

void StatusNotifierHost::RegisterStatusNotifierHost(const QString&) {
    hostRegistered_ = true;
    emit StatusNotifierHostRegistered();
}

} // namespace lullwick::test
