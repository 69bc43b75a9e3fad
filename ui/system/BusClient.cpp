// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/system/BusClient.h"

#include "ui/system/BusNames.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace lullwick {

// Turns a parsed command line into one D-Bus method call, and the reply into an exit code with
// text for the terminal. send() picks the method and its arguments, checks the connection and then
// calls without waiting. The reply arrives through a watcher, so an event loop must run for `done`
// to be reached. Calls share nothing but the connection, as each has a watcher of its own.
BusClient::BusClient(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus)) {}

void BusClient::send(const CommandLine& request, std::function<void(const Answer&)> done) {
    QString method;
    QVariantList arguments;
    switch (request.kind) {
    case CommandLine::Kind::showSettings:
        method = QStringLiteral("ShowSettings");
        // Without a tab an empty string is sent, so the method gets one string argument either
        // way.
        arguments << (request.tab ? SettingsTabs::rawValue(*request.tab) : QString());
        break;
    case CommandLine::Kind::enable:
    case CommandLine::Kind::disable:
        method = QStringLiteral("SetEnabled");
        arguments << (request.kind == CommandLine::Kind::enable);
        break;
    case CommandLine::Kind::pause:
        method = QStringLiteral("Pause");
        arguments << CommandLine::pauseWord(
            request.pauseLength.value_or(Pause::Length::fifteenMinutes));
        break;
    case CommandLine::Kind::resume:
        method = QStringLiteral("Resume");
        break;
    case CommandLine::Kind::status:
        method = QStringLiteral("Status");
        break;
    case CommandLine::Kind::launch:
    case CommandLine::Kind::help:
    case CommandLine::Kind::version:
    case CommandLine::Kind::usageError:
        // These kinds have no method to call, so `done` runs here, before send() returns.
        done(Answer{1, {}, CommandLine::tr("lullwick: nothing to send\n")});
        return;
    }
    if (!bus_.isConnected()) {
        done(Answer{
            1, {}, CommandLine::tr("lullwick: there is no session bus to reach Lullwick\n")});
        return;
    }
    QDBusMessage message = QDBusMessage::createMethodCall(BusNames::service, BusNames::path,
                                                          BusNames::interface, method);
    message.setArguments(arguments);
    // A request must not start a Lullwick of its own.
    message.setAutoStartService(false);
    // The client is both parent of the watcher and context of the connection: if it is destroyed
    // before the reply, `done` is not called.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(message), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [watcher, done = std::move(done)] {
        // Deferred because the watcher is still emitting its signal here.
        watcher->deleteLater();
        const QDBusMessage reply = watcher->reply();
        // Starts with exit code 1, so the error branches below only set their text.
        Answer answer;
        if (reply.type() == QDBusMessage::ReplyMessage) {
            answer.exitCode = 0;
            if (!reply.arguments().isEmpty()) {
                answer.output = reply.arguments().constFirst().toString() + u'\n';
            }
        } else if (reply.errorName() ==
                       QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown") ||
                   reply.errorName() ==
                       QStringLiteral("org.freedesktop.DBus.Error.NameHasNoOwner")) {
            answer.error = CommandLine::tr("lullwick: Lullwick is not running\n");
        } else if (reply.errorName() == BusNames::invalidArgs ||
                   reply.errorName() == BusNames::notAvailable) {
            // For these two errors the message sent by the running program is shown as it is;
            // other errors show only their name.
            answer.error = QStringLiteral("lullwick: ") + reply.errorMessage() + u'\n';
        } else {
            answer.error = CommandLine::tr("lullwick: the Lullwick that runs did not answer (%1)\n")
                               .arg(reply.errorName());
        }
        done(answer);
    });
}

} // namespace lullwick
