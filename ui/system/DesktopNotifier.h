// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/system/Notifier.h"

#include <QDBusConnection>
#include <QHash>
#include <QObject>

namespace lullwick {

/// Notices through `org.freedesktop.Notifications` on the session bus. Calls go out without
/// waiting for an answer; a bus without a notification server shows nothing.
class DesktopNotifier : public QObject, public Notifier {
    Q_OBJECT
public:
    /// `appIcon` and `desktopEntry` name the program to the notification server.
    DesktopNotifier(QDBusConnection bus, QString appIcon, QString desktopEntry,
                    QObject* parent = nullptr);

    void notify(const Notice& notice, Chosen chosen) override;

    static constexpr const char* actionKey = "reopen";

private slots:
    void actionInvoked(uint id, const QString& key);
    void notificationClosed(uint id, uint reason);

private:
    QDBusConnection bus_;
    QString appIcon_;
    QString desktopEntry_;
    /// The actions of the notices the server still shows, by the server's ID.
    QHash<uint, Chosen> open_;
};

} // namespace lullwick
