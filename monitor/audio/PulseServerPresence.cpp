// SPDX-License-Identifier: GPL-3.0-or-later
#include "PulseServerPresence.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace lullwick::PulseServerPresence {

namespace {

bool namesDefaultServer(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    // Small files of "key = value" lines; ';' and '#' start comments. Read in one go, as this
    // is looked at again and again while no server answers.
    const QByteArray text = file.read(64 * 1024);
    const QByteArrayView all(text);
    for (qsizetype start = 0; start < all.size();) {
        qsizetype end = all.indexOf('\n', start);
        if (end < 0) {
            end = all.size();
        }
        const QByteArrayView line = all.sliced(start, end - start).trimmed();
        start = end + 1;
        if (!line.startsWith("default-server")) {
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (equals > 0 && line.first(equals).trimmed() == "default-server" &&
            !line.sliced(equals + 1).trimmed().isEmpty()) {
            return true;
        }
    }
    return false;
}

} // namespace

Places ofProcess() {
    Places places;
    places.namedServer = qEnvironmentVariable("PULSE_SERVER");
    places.runtimeFolder = qEnvironmentVariable("PULSE_RUNTIME_PATH");
    if (places.runtimeFolder.isEmpty()) {
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        if (!runtime.isEmpty()) {
            places.runtimeFolder = runtime + QStringLiteral("/pulse");
        }
    }
    const QString own = qEnvironmentVariable("PULSE_CLIENTCONFIG");
    if (!own.isEmpty()) {
        places.clientConfigurations << own;
    } else {
        QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
        if (config.isEmpty()) {
            config = QDir::homePath() + QStringLiteral("/.config");
        }
        places.clientConfigurations << config + QStringLiteral("/pulse/client.conf");
    }
    places.clientConfigurations << QStringLiteral("/etc/pulse/client.conf");
    // Looked at every try: a name filter would build a regular expression each time, and the
    // folder is seldom there.
    const QString dropFolder = QStringLiteral("/etc/pulse/client.conf.d");
    if (QFileInfo(dropFolder).isDir()) {
        const QDir drops(dropFolder);
        for (const QString& name : drops.entryList(QDir::Files, QDir::Name)) {
            if (name.endsWith(QLatin1String(".conf"))) {
                places.clientConfigurations << drops.filePath(name);
            }
        }
    }
    places.systemSocket = QStringLiteral("/run/pulse/native");
    return places;
}

bool mayAnswer(const Places& places) {
    if (!places.namedServer.isEmpty() || places.runtimeFolder.isEmpty()) {
        return true;
    }
    if (QFileInfo::exists(places.runtimeFolder + QStringLiteral("/native")) ||
        (!places.systemSocket.isEmpty() && QFileInfo::exists(places.systemSocket))) {
        return true;
    }
    for (const QString& path : places.clientConfigurations) {
        if (namesDefaultServer(path)) {
            return true;
        }
    }
    return false;
}

} // namespace lullwick::PulseServerPresence
