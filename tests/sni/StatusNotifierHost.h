// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QStringList>

namespace lullwick::test {

/// The desktop's side of the tray, as a panel gives it: `org.kde.StatusNotifierWatcher`, which
/// items register with, and one host registered with it that shows them.
class StatusNotifierHost : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredItems)
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
public:
    explicit StatusNotifierHost(QDBusConnection connection);
    ~StatusNotifierHost() override;

    /// Takes the watcher's name and, unless told not to, registers a host of its own; false
    /// when a name is taken.
    bool start(bool withHost = true);
    /// Registers the host later, as a panel that starts after its watcher does.
    bool registerHost();

    QStringList registeredItems() const { return items_; }
    bool isHostRegistered() const {
        ++hostQuestions_;
        return hostRegistered_;
    }
    /// How often IsStatusNotifierHostRegistered was read.
    int hostQuestions() const { return hostQuestions_; }
    int protocolVersion() const { return 0; }

    /// The items as (bus name, object path) of the registrations so far, in order.
    struct Item {
        QString service;
        QString path;
    };
    const QList<Item>& items() const { return itemAddresses_; }

public slots:
    void RegisterStatusNotifierItem(const QString& service, const QDBusMessage& message);
    void RegisterStatusNotifierHost(const QString& service);

signals:
    void StatusNotifierItemRegistered(const QString& item);
    void StatusNotifierItemUnregistered(const QString& item);
    void StatusNotifierHostRegistered();
    void StatusNotifierHostUnregistered();

private:
    QDBusConnection connection_;
    QStringList items_;
    QList<Item> itemAddresses_;
    bool hostRegistered_ = false;
    mutable int hostQuestions_ = 0;
};

} // namespace lullwick::test
