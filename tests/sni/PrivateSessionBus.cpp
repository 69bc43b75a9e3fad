// SPDX-License-Identifier: GPL-3.0-or-later
#include "PrivateSessionBus.h"

#include <QDBusPendingCall>
#include <Wait.h>

namespace lullwick::test {

// Starts a dbus-daemon, takes the address it prints and opens named connections to it. If no
// "unix:" line comes in time, address_ stays empty and isUp() reports it, so a test checks isUp()
// before it calls connect(). callAndWait() then sends calls over such a connection while the event
// loop keeps running.
PrivateSessionBus::PrivateSessionBus() {
    ensureCoreApplication();
    // The daemon's complaints (it may not raise its file limit) are no concern of the tests.
    daemon_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"dbus-daemon", "--session", "--nofork", "--print-address"},
        std::vector<std::string>{}, -1, "/dev/null");
    const bool printed =
        waitUntil([this] { return daemon_->hasOutputLine("unix:"); }, "dbus-daemon's address");
    if (printed) {
        address_ = QString::fromStdString("unix:" + daemon_->outputAfter("unix:"));
    }
}

PrivateSessionBus::~PrivateSessionBus() {
    // Qt keeps a connection under its name until it is disconnected, and connectToBus() hands out
    // an existing one for a known name. Without this, the next test to use "panel" would get the
    // connection to the ended daemon.
    for (const QString& name : connections_) {
        QDBusConnection::disconnectFromBus(name);
    }
    daemon_->stop();
}

::testing::AssertionResult PrivateSessionBus::isUp() const {
    if (address_.isEmpty()) {
        return ::testing::AssertionFailure() << "dbus-daemon printed no address";
    }
    return ::testing::AssertionSuccess();
}

QDBusConnection PrivateSessionBus::connect(const QString& name) {
    connections_.push_back(name);
    return QDBusConnection::connectToBus(address_, name);
}

QDBusMessage callAndWait(const QDBusConnection& connection, const QDBusMessage& call) {
    QDBusPendingCall pending = connection.asyncCall(call);
    const bool answered = waitUntil([&] { return pending.isFinished(); },
                                    "an answer to " + call.member().toStdString());
    if (!answered) {
        // A timeout takes the form of an error message, so callers can tell success from failure
        // by the message type alone.
        return QDBusMessage::createError(QStringLiteral("org.lullwick.Test.Timeout"),
                                         QStringLiteral("no answer in time"));
    }
    return pending.reply();
}

} // namespace lullwick::test
