#include "ui/system/BusInstance.h"

#include "ui/system/BusNames.h"

#include <QDBusConnectionInterface>

namespace lullwick {

BusInstance::BusInstance(QDBusConnection bus, QString socketPath, QObject* parent)
    : QObject(parent), bus_(std::move(bus)), socket_(std::move(socketPath)) {
    connect(&socket_, &SingleInstance::activationRequested, this,
            &BusInstance::activationRequested);
}

BusInstance::Role BusInstance::claim() {
    bool ownsName = false;
    if (bus_.isConnected()) {
        ownsName = bus_.registerService(BusNames::service);
        if (!ownsName && bus_.interface() &&
            bus_.interface()->isServiceRegistered(BusNames::service).value()) {
            return Role::runningOnBus;
        }
        // A bus that refuses the name for another reason is as good as none.
    }
    if (socket_.claim() == SingleInstance::Role::secondary) {
        // A Lullwick started without the bus runs; it stays the only one.
        if (ownsName) {
            bus_.unregisterService(BusNames::service);
        }
        return Role::runningElsewhere;
    }
    return Role::primary;
}

} // namespace lullwick
