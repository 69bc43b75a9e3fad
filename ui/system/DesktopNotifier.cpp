// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/system/DesktopNotifier.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace lullwick {

namespace {

// Sends notices as asynchronous Notify calls over the given bus and runs a callback when the user
// picks a notice's action. The reply to a call brings the server's ID, and the callback waits
// under that ID in open_. The two signal handlers take it out again: one runs it, the other drops
// it.
const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");

} // namespace

DesktopNotifier::DesktopNotifier(QDBusConnection bus, QString appIcon, QString desktopEntry,
                                 QObject* parent)
    : QObject(parent), bus_(std::move(bus)), appIcon_(std::move(appIcon)),
      desktopEntry_(std::move(desktopEntry)) {
    // The signals come from whichever program owns the name; the IDs tell ours apart.
    bus_.connect(QString(), path, interface, QStringLiteral("ActionInvoked"), this,
                 SLOT(actionInvoked(uint, QString)));
    bus_.connect(QString(), path, interface, QStringLiteral("NotificationClosed"), this,
                 SLOT(notificationClosed(uint, uint)));
}

void DesktopNotifier::notify(const Notice& notice, Chosen chosen) {
    if (!bus_.isConnected()) {
        return;
    }
    QStringList actions;
    if (!notice.actionLabel.isEmpty()) {
        actions << QString::fromLatin1(actionKey) << notice.actionLabel;
    }
    const QVariantMap hints{{QStringLiteral("desktop-entry"), desktopEntry_}};
    QDBusMessage call =
        QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Notify"));
    // The explicit types matter, as D-Bus matches the call by its signature. The 0 replaces no
    // earlier notice, so the server gives a new ID; -1 leaves the display time to the server.
    call << QStringLiteral("Lullwick") << uint(0) << appIcon_ << notice.summary << notice.body
         << actions << hints << int(-1);
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    if (actions.isEmpty()) {
        // A notice without an action has nothing to choose, so no callback is stored for it.
        chosen = nullptr;
    }
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, chosen = std::move(chosen)](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                const QDBusPendingReply<uint> reply = *finished;
                // An error reply, as when no notification server runs, carries no ID and stores
                // nothing.
                if (reply.isValid() && chosen) {
                    open_.insert(reply.value(), chosen);
                }
            });
}

void DesktopNotifier::actionInvoked(uint id, const QString& key) {
    if (key != QLatin1String(actionKey)) {
        return;
    }
    // Taken out first: what it starts may close the notice and so come back here.
    if (const Chosen chosen = open_.take(id)) {
        // An ID not in open_, such as that of another program's notice, gives an empty function
        // and never gets here.
        chosen();
    }
}

void DesktopNotifier::notificationClosed(uint id, uint /*reason*/) {
    // A notice gone from the screen can no longer be chosen.
    open_.remove(id);
}

} // namespace lullwick
