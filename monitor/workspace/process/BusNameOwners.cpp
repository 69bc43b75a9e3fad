// SPDX-License-Identifier: GPL-3.0-or-later
#include "BusNameOwners.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <algorithm>

namespace lullwick {

namespace {

const QString kBusService = QStringLiteral("org.freedesktop.DBus");
const QString kBusPath = QStringLiteral("/org/freedesktop/DBus");
const QString kBusInterface = QStringLiteral("org.freedesktop.DBus");

// Unique connection names (":1.42") are no app's name, and the bus's own name is nobody's.
// A window waits for its process's names while an answer is out; a bus that does not answer
// must not hold it for the library's default of 25 seconds.
constexpr int kCallTimeoutMs = 3000;

bool isWellKnown(const QString& name) {
    return !name.isEmpty() && !name.startsWith(u':') && name != kBusService;
}

} // namespace

BusNameOwners::BusNameOwners(const QDBusConnection& bus, QObject* parent)
    : QObject(parent), bus_(bus) {
    if (!bus_.isConnected()) {
        return;
    }
    // Subscribed before the names are listed, so no change falls between the two.
    bus_.connect(kBusService, kBusPath, kBusInterface, QStringLiteral("NameOwnerChanged"), this,
                 SLOT(onNameOwnerChanged(QString, QString, QString)));
    const QDBusMessage listNames = QDBusMessage::createMethodCall(
        kBusService, kBusPath, kBusInterface, QStringLiteral("ListNames"));
    auto* call = new QDBusPendingCallWatcher(bus_.asyncCall(listNames, kCallTimeoutMs), this);
    ++pendingCalls_;
    connect(call, &QDBusPendingCallWatcher::finished, this, &BusNameOwners::onNames);
}

BusNameOwners::~BusNameOwners() {
    if (bus_.isConnected()) {
        bus_.disconnect(kBusService, kBusPath, kBusInterface, QStringLiteral("NameOwnerChanged"),
                        this, SLOT(onNameOwnerChanged(QString, QString, QString)));
    }
}

QStringList BusNameOwners::namesOf(qint32 processIdentifier) const {
    QStringList names;
    if (processIdentifier <= 0) {
        return names;
    }
    for (auto it = owners_.cbegin(); it != owners_.cend(); ++it) {
        if (it->processIdentifier == processIdentifier) {
            names.append(it.key());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

void BusNameOwners::onNames(QDBusPendingCallWatcher* call) {
    const QDBusPendingReply<QStringList> reply = *call;
    if (!reply.isError()) {
        for (const QString& name : reply.value()) {
            // A name whose owner changed meanwhile is already being asked about.
            if (isWellKnown(name) && !owners_.contains(name)) {
                askProcessOf(name, name);
            }
        }
    }
    finishCall(call, false);
}

void BusNameOwners::onNameOwnerChanged(const QString& name, const QString& oldOwner,
                                       const QString& newOwner) {
    Q_UNUSED(oldOwner);
    if (!isWellKnown(name)) {
        return;
    }
    if (newOwner.isEmpty()) {
        if (owners_.remove(name) > 0) {
            emit changed();
        }
        return;
    }
    // Asked of the new owner's own connection, which keeps its process for its whole life.
    const bool hadProcess = owners_.value(name).processIdentifier > 0;
    askProcessOf(name, newOwner);
    if (hadProcess) {
        emit changed();
    }
}

void BusNameOwners::askProcessOf(const QString& name, const QString& ownerName) {
    Owner& owner = owners_[name];
    owner.generation = nextGeneration_++;
    owner.processIdentifier = -1;
    const quint64 generation = owner.generation;
    QDBusMessage message = QDBusMessage::createMethodCall(
        kBusService, kBusPath, kBusInterface, QStringLiteral("GetConnectionUnixProcessID"));
    message << ownerName;
    auto* call = new QDBusPendingCallWatcher(bus_.asyncCall(message, kCallTimeoutMs), this);
    ++pendingCalls_;
    connect(call, &QDBusPendingCallWatcher::finished, this,
            [this, name, generation](QDBusPendingCallWatcher* done) {
                const QDBusPendingReply<quint32> reply = *done;
                bool learned = false;
                const auto found = owners_.find(name);
                if (found != owners_.end() && found->generation == generation) {
                    if (!reply.isError() && reply.value() > 0 &&
                        reply.value() <= static_cast<quint32>(INT32_MAX)) {
                        found->processIdentifier = static_cast<qint32>(reply.value());
                        learned = true;
                    } else {
                        // Gone before the bus answered, or a peer the bus cannot vouch for.
                        owners_.erase(found);
                    }
                }
                finishCall(done, learned);
            });
}

void BusNameOwners::finishCall(QDBusPendingCallWatcher* call, bool changedNames) {
    call->deleteLater();
    --pendingCalls_;
    if (changedNames || pendingCalls_ == 0) {
        emit changed();
    }
}

} // namespace lullwick
