// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/system/BusInstance.h"

#include "ui/system/BusNames.h"

#include <QDBusConnectionInterface>

namespace lullwick {

BusInstance::BusInstance(QDBusConnection bus, QString socketPath, QObject* parent)
    : QObject(parent), bus_(std::move(bus)), socket_(std::move(socketPath)) {
    connect(&socket_, &SingleInstance::activationRequested, this,
            &BusInstance::activationRequested);
}

BusInstance::~BusInstance() {
    if (ownsName_) {
        bus_.unregisterService(BusNames::service);
    }
}

BusInstance::Role BusInstance::claim(SingleInstance::Listening listening) {
    if (bus_.isConnected()) {
        ownsName_ = bus_.registerService(BusNames::service);
        if (!ownsName_ && bus_.interface() &&
            bus_.interface()->isServiceRegistered(BusNames::service).value()) {
            return Role::runningOnBus;
        }
        // A bus that refuses the name for another reason is as good as none.
    }
    switch (socket_.claim(listening)) {
    case SingleInstance::Role::primary:
        break;
    case SingleInstance::Role::secondary:
        // A Lullwick started without the bus runs; it stays the only one.
        if (ownsName_) {
            bus_.unregisterService(BusNames::service);
            ownsName_ = false;
        }
        problem_ = socket_.problem();
        return Role::runningElsewhere;
    case SingleInstance::Role::unavailable:
        // The bus name alone keeps this the only Lullwick of the session.
        if (ownsName_) {
            break;
        }
        problem_ = socket_.problem();
        return Role::unavailable;
    }
    return Role::primary;
}

} // namespace lullwick
