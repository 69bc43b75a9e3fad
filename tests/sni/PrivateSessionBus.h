// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <ChildProcess.h>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>
#include <gtest/gtest.h>
#include <memory>

namespace lullwick::test {

/// A session bus of the test's own (`dbus-daemon --session`), ended with the object.
///
///     PrivateSessionBus bus;
///     ASSERT_TRUE(bus.isUp());
///     QDBusConnection connection = bus.connect("host");
class PrivateSessionBus {
public:
    PrivateSessionBus();
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    ::testing::AssertionResult isUp() const;
    /// The address to hand to programs as DBUS_SESSION_BUS_ADDRESS.
    const QString& address() const { return address_; }
    /// A new connection of this process to the bus, under a name of the test's choosing.
    QDBusConnection connect(const QString& name);

private:
    std::unique_ptr<ChildProcess> daemon_;
    QString address_;
    QStringList connections_;
};

/// Sends `call` and runs the event loop until the answer comes (or the deadline passes): the
/// program asked may ask this process something meanwhile, which a blocking call would stall.
QDBusMessage callAndWait(const QDBusConnection& connection, const QDBusMessage& call);

} // namespace lullwick::test
