// SPDX-License-Identifier: GPL-3.0-or-later
#include "LateXwaylandClients.h"

#include <QDir>
#include <QFile>

namespace lullwick {

namespace {

// ":1", "unix:1" and ":1.0" are all display 1; XWayland is started with ":1".
QString displayNumber(const QString& display) {
    // Without a colon `lastIndexOf` gives -1 and the whole string is kept. "unix:1.0" is cut to
    // "1.0", then to "1".
    QString number = display.mid(display.lastIndexOf(QLatin1Char(':')) + 1);
    number.truncate(number.indexOf(QLatin1Char('.')) < 0 ? number.size()
                                                         : number.indexOf(QLatin1Char('.')));
    return number;
}

// A process may end between the listing and this read; the empty result then matches nothing.
QByteArray readSmall(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) ? file.read(4096) : QByteArray();
}

} // namespace

LateXwaylandClients::LateXwaylandClients(IsRunning isRunning, Connect open,
                                         std::chrono::milliseconds lookEvery, QObject* parent)
    : QObject(parent), isRunning_(std::move(isRunning)), connect_(std::move(open)) {
    looks_.setInterval(lookEvery);
    connect(&looks_, &QTimer::timeout, this, [this] { look(); });
    look();
}

bool LateXwaylandClients::isServing(const QString& display) {
    const QString number = displayNumber(display);
    if (number.isEmpty()) {
        return false;
    }
    // Compared with whole arguments, which /proc separates by NUL bytes, so ":1" does not match
    // ":10".
    const QByteArray argument = ':' + number.toLatin1();
    const QStringList processes =
        QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& pid : processes) {
        // /proc also holds entries that are no process, such as "self"; `comm` ends in a newline.
        if (!pid.front().isDigit() ||
            readSmall(QStringLiteral("/proc/%1/comm").arg(pid)) != "Xwayland\n") {
            continue;
        }
        const QList<QByteArray> arguments =
            readSmall(QStringLiteral("/proc/%1/cmdline").arg(pid)).split('\0');
        if (arguments.contains(argument)) {
            return true;
        }
    }
    return false;
}

bool LateXwaylandClients::look() {
    // A lost connection is dropped first, so that the same look can open its successor.
    if (connected_ != nullptr && connected_->isLost()) {
        connected_.reset();
    }
    if (connected_ == nullptr && isRunning_()) {
        connected_ = connect_();
    }
    // An open connection follows the server on its own.
    if (connected_ == nullptr) {
        // Also reached when `connect_` gave null, so the attempt is repeated. Starting a running
        // timer begins its interval anew.
        looks_.start();
    } else {
        looks_.stop();
    }
    return connected_ != nullptr;
}

XwaylandClients::Windows
LateXwaylandClients::ask(const std::function<Windows(XwaylandClients&)>& question) {
    // The timer is stopped while a connection is held, so its loss is noticed here. When `look()`
    // returns true, `connected_` is set, which the dereference below relies on.
    if ((connected_ == nullptr || connected_->isLost()) && !look()) {
        // No server: no X11 client a close could reach.
        return Windows::none;
    }
    // A connection just opened has read nothing yet, and says so.
    return question(*connected_);
}

XwaylandClients::Windows LateXwaylandClients::ofProcess(qint32 processIdentifier) {
    return ask([processIdentifier](XwaylandClients& clients) {
        return clients.ofProcess(processIdentifier);
    });
}

XwaylandClients::Windows LateXwaylandClients::ofAppId(const QString& appId) {
    // Capturing by reference is enough, as `ask` runs the question before it returns and does not
    // keep it.
    return ask([&appId](XwaylandClients& clients) { return clients.ofAppId(appId); });
}

} // namespace lullwick
