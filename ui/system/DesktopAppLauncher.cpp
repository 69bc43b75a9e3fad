// SPDX-License-Identifier: GPL-3.0-or-later
#include "DesktopAppLauncher.h"

#include "DesktopExec.h"
#include "monitor/workspace/catalog/DesktopEntryCatalog.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QProcess>
#include <QVariantMap>

namespace lullwick {

namespace {

// The object path of a D-Bus activatable app: its ID with dots as slashes, dashes as
// underscores.
QString objectPathOf(const QString& id) {
    QString path = QLatin1Char('/') + id;
    path.replace(u'.', u'/');
    path.replace(u'-', u'_');
    return path;
}

} // namespace

void DesktopAppLauncher::launch(const QString& path, Done done) {
    const std::optional<DesktopEntry> entry = DesktopEntryCatalog::read(path);
    if (!entry) {
        done(Result::missing);
        return;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!entry->dbusActivatable || !bus.isConnected()) {
        runExec(*entry, done);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        entry->id, objectPathOf(entry->id), QStringLiteral("org.freedesktop.Application"),
        QStringLiteral("Activate"));
    call << QVariantMap();
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [watcher, entry = *entry, done] {
                         watcher->deleteLater();
                         if (watcher->isError()) {
                             // The entry keeps its Exec line for desktops without activation.
                             runExec(entry, done);
                         } else {
                             done(Result::started);
                         }
                     });
}

void DesktopAppLauncher::runExec(const DesktopEntry& entry, const Done& done) {
    const QStringList arguments =
        DesktopExec::launchArguments(entry.exec, entry.name, entry.icon, entry.path);
    if (arguments.isEmpty() || arguments.first().isEmpty()) {
        done(Result::failed);
        return;
    }
    const bool started = QProcess::startDetached(arguments.first(), arguments.mid(1));
    done(started ? Result::started : Result::failed);
}

} // namespace lullwick
