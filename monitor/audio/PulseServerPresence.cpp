// SPDX-License-Identifier: GPL-3.0-or-later
#include "PulseServerPresence.h"

#include <QDir>
#include <QFile>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lullwick::PulseServerPresence {

namespace {

// Looked at again and again while no server answers, so in plain system calls: a few
// microseconds where Qt's file classes take tens.
bool exists(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0;
}

bool namesDefaultServer(const QString& path) {
    const int descriptor =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0) {
        return false;
    }
    // Small files of "key = value" lines; ';' and '#' start comments. A pipe put there reads
    // as empty rather than holding the program.
    QByteArray text(64 * 1024, Qt::Uninitialized);
    const ssize_t length = ::read(descriptor, text.data(), static_cast<size_t>(text.size()));
    ::close(descriptor);
    if (length <= 0) {
        return false;
    }
    const QByteArrayView all(text.constData(), length);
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

// The drop-in files in name order, as the library reads them; none when there is no folder.
QStringList dropInFiles(const QString& folder) {
    QStringList files;
    DIR* directory = ::opendir(QFile::encodeName(folder).constData());
    if (directory == nullptr) {
        return files;
    }
    while (const dirent* entry = ::readdir(directory)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (name.endsWith(QLatin1String(".conf")) &&
            (entry->d_type == DT_REG || entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN)) {
            files << folder + u'/' + name;
        }
    }
    ::closedir(directory);
    files.sort();
    return files;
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
    places.clientConfigurations << dropInFiles(QStringLiteral("/etc/pulse/client.conf.d"));
    places.systemSocket = QStringLiteral("/run/pulse/native");
    return places;
}

bool mayAnswer(const Places& places) {
    if (!places.namedServer.isEmpty() || places.runtimeFolder.isEmpty()) {
        return true;
    }
    if (exists(places.runtimeFolder + QStringLiteral("/native")) ||
        (!places.systemSocket.isEmpty() && exists(places.systemSocket))) {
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
