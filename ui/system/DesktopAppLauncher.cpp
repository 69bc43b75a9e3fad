// SPDX-License-Identifier: GPL-3.0-or-later
#include "DesktopAppLauncher.h"

#include "DesktopExec.h"
#include "monitor/workspace/catalog/DesktopEntryCatalog.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QVariantMap>
#include <optional>

namespace lullwick {

namespace {

// The object path of a D-Bus activatable app: its ID with dots as slashes, dashes as
// underscores.
QString objectPathOf(const QString& id) {
    // "org.example.My-App" becomes "/org/example/My_App": a dash may stand in a bus name but not
    // in an object path.
    QString path = QLatin1Char('/') + id;
    path.replace(u'.', u'/');
    path.replace(u'-', u'_');
    return path;
}

// The program a name of an entry stands for: an absolute path as it is, a bare name as found
// on PATH; none for a relative path or for what is not there to run.
std::optional<QString> programFor(const QString& name) {
    if (name.contains(u'/')) {
        const QFileInfo info(name);
        if (!QDir::isAbsolutePath(name) || !info.isFile() || !info.isExecutable()) {
            return std::nullopt;
        }
        return name;
    }
    QString found = name.isEmpty() ? QString() : QStandardPaths::findExecutable(name);
    return found.isEmpty() ? std::nullopt : std::optional(std::move(found));
}

// What runs a command in the user's terminal, the command given after it: the desktop's
// choice where it has one, else the one the system's alternatives name.
std::optional<QStringList> terminalCommand() {
    if (auto terminal = programFor(QStringLiteral("xdg-terminal-exec"))) {
        return QStringList{*terminal};
    }
    if (auto terminal = programFor(QStringLiteral("x-terminal-emulator"))) {
        return QStringList{*terminal, QStringLiteral("-e")};
    }
    return std::nullopt;
}

} // namespace

void DesktopAppLauncher::launch(const QString& path, Done done) {
    const std::optional<DesktopEntry> entry = DesktopEntryCatalog::read(path);
    if (!entry || (!entry->tryExec.isEmpty() && !programFor(entry->tryExec))) {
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
    const std::optional<QString> program =
        arguments.isEmpty() ? std::nullopt : programFor(arguments.first());
    const QString& folder = entry.workingFolder;
    if (!program ||
        (!folder.isEmpty() && (!QDir::isAbsolutePath(folder) || !QFileInfo(folder).isDir()))) {
        done(Result::failed);
        return;
    }
    QStringList command{*program};
    command += arguments.mid(1);
    if (entry.terminal) {
        std::optional<QStringList> terminal = terminalCommand();
        if (!terminal) {
            done(Result::noTerminal);
            return;
        }
        command = *terminal + command;
    }
    const bool started = QProcess::startDetached(command.first(), command.mid(1), folder);
    done(started ? Result::started : Result::failed);
}

} // namespace lullwick
