// SPDX-License-Identifier: GPL-3.0-or-later
#include "ShellExtensionBus.h"

#include <QDBusArgument>
#include <QDBusConnection>

namespace lullwick::test {

namespace {

// Talks to the shell extension over the session bus and turns its answers and signals into plain
// structs. A List answer and a Changed signal carry the same array of windows, so both are checked
// against their full D-Bus signature and then read by one shared function. The recorder subscribes
// when it is constructed and appends each well-formed signal to its list in order of arrival.
const QString kService = QStringLiteral("app.lullwick.Shell");
const QString kPath = QStringLiteral("/app/lullwick/Shell");
const QString kInterface = QStringLiteral("app.lullwick.Shell.Windows1");

std::vector<ShellWindow> readWindows(const QDBusArgument& argument) {
    std::vector<ShellWindow> windows;
    argument.beginArray();
    while (!argument.atEnd()) {
        ShellWindow w;
        argument.beginStructure();
        // The reads must follow the order of the signature: id, pid, five strings, parent, four
        // flags. A field moved here would shift the ones after it.
        argument >> w.id >> w.pid >> w.appId >> w.gtkApplicationId >> w.sandboxAppId >> w.title >>
            w.type >> w.parent >> w.skipTaskbar >> w.minimized >> w.focused >> w.closeable;
        argument.endStructure();
        windows.push_back(w);
    }
    argument.endArray();
    return windows;
}

} // namespace

QDBusMessage callExtension(const QString& method, const QList<QVariant>& arguments) {
    QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
    message.setArguments(arguments);
    // Blocks for up to 20 seconds; a call that fails or times out comes back as an error message,
    // so callers look at the reply's type.
    return QDBusConnection::sessionBus().call(message, QDBus::Block, 20000);
}

std::vector<ShellWindow> listedWindows(const QDBusMessage& reply) {
    // The signature is checked before any argument is touched, so an error answer, which lacks the
    // second argument, never reaches at(1).
    if (reply.type() != QDBusMessage::ReplyMessage ||
        reply.signature() != QLatin1String("ta(tissssstbbbb)")) {
        return {};
    }
    return readWindows(reply.arguments().at(1).value<QDBusArgument>());
}

std::vector<ShellWindow> listWindows() {
    return listedWindows(callExtension(QStringLiteral("List")));
}

QDBusMessage callShellExtensions(const QString& method, const QString& uuid) {
    QDBusMessage message = QDBusMessage::createMethodCall(
        QStringLiteral("org.gnome.Shell"), QStringLiteral("/org/gnome/Shell"),
        QStringLiteral("org.gnome.Shell.Extensions"), method);
    message << uuid;
    return QDBusConnection::sessionBus().call(message, QDBus::Block, 20000);
}

ShellChangeRecorder::ShellChangeRecorder() {
    // A slot that takes a QDBusMessage gets the signal whatever its arguments are, which is why
    // onChanged checks the signature itself. Signals arrive through the event loop, so the list
    // grows only while events are processed.
    QDBusConnection::sessionBus().connect(kService, kPath, kInterface, QStringLiteral("Changed"),
                                          this, SLOT(onChanged(QDBusMessage)));
}

void ShellChangeRecorder::onChanged(const QDBusMessage& message) {
    // The signature of a List answer with an array of removed window ids at its end.
    if (message.signature() != QLatin1String("ta(tissssstbbbb)at")) {
        return;
    }
    ShellChange change;
    change.serial = message.arguments().at(0).toULongLong();
    change.changed = readWindows(message.arguments().at(1).value<QDBusArgument>());
    const QDBusArgument removed = message.arguments().at(2).value<QDBusArgument>();
    removed.beginArray();
    while (!removed.atEnd()) {
        quint64 id = 0;
        removed >> id;
        change.removed.push_back(id);
    }
    removed.endArray();
    changes.push_back(std::move(change));
}

} // namespace lullwick::test
