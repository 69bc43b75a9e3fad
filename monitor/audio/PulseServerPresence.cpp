// SPDX-License-Identifier: GPL-3.0-or-later
#include "PulseServerPresence.h"

#include <QDir>
#include <QFile>
#include <array>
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

bool namesDefaultServer(const QByteArray& path) {
    const int descriptor = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0) {
        return false;
    }
    // Small files of "key = value" lines; ';' and '#' start comments. A pipe put there reads
    // as empty rather than holding the program. On the stack: a heap block this large would
    // take the allocator's slow path at every look.
    std::array<char, 64 * 1024> text;
    const ssize_t length = ::read(descriptor, text.data(), text.size());
    ::close(descriptor);
    if (length <= 0) {
        return false;
    }
    const QByteArrayView all(text.data(), length);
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

bool namesDefaultServer(const QString& path) {
    return namesDefaultServer(QFile::encodeName(path));
}

// Whether a drop-in file of the folder names a default server; none when there is no folder.
// Any one naming a server is enough, so the order the library reads them in does not matter.
bool dropInNamesDefaultServer(const QString& folder) {
    const QByteArray encoded = QFile::encodeName(folder) + '/';
    DIR* directory = ::opendir(encoded.constData());
    if (directory == nullptr) {
        return false;
    }
    bool names = false;
    while (const dirent* entry = ::readdir(directory)) {
        const QByteArrayView name(entry->d_name);
        if (name.endsWith(".conf") &&
            (entry->d_type == DT_REG || entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) &&
            namesDefaultServer(encoded + entry->d_name)) {
            names = true;
            break;
        }
    }
    ::closedir(directory);
    return names;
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
    places.clientConfigurationFolder = QStringLiteral("/etc/pulse/client.conf.d");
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
    return !places.clientConfigurationFolder.isEmpty() &&
           dropInNamesDefaultServer(places.clientConfigurationFolder);
}

} // namespace lullwick::PulseServerPresence
