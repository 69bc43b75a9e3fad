// SPDX-License-Identifier: GPL-3.0-or-later
#include "PulseServerPresence.h"

#include <QDir>
#include <QFile>
#include <array>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lullwick::PulseServerPresence {

namespace {

qint64 nanosOf(const timespec& time) {
    return static_cast<qint64>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

// The clock the kernel stamps files with.
qint64 coarseRealTime() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return nanosOf(now);
}

// Looked at again and again while no server answers, so in plain system calls: a few
// microseconds where Qt's file classes take tens.
bool exists(const QByteArray& path) {
    struct stat info {};
    return ::stat(path.constData(), &info) == 0;
}

bool fileNamesDefaultServer(const char* path) {
    const int descriptor = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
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
    return Search(places).mayAnswer();
}

Search::Search(const Places& places, std::function<qint64()> fileSystemNow)
    : named_(!places.namedServer.isEmpty()), unknown_(places.runtimeFolder.isEmpty()),
      runtimeSocket_(QFile::encodeName(places.runtimeFolder + QStringLiteral("/native"))),
      systemSocket_(QFile::encodeName(places.systemSocket)),
      fileSystemNow_(fileSystemNow ? std::move(fileSystemNow) : coarseRealTime) {
    for (const QString& path : places.clientConfigurations) {
        configurations_.push_back({QFile::encodeName(path), std::nullopt});
    }
    if (!places.clientConfigurationFolder.isEmpty()) {
        folder_ = QFile::encodeName(places.clientConfigurationFolder) + '/';
    }
}

bool Search::mayAnswer() {
    filesRead_ = 0;
    if (named_ || unknown_) {
        return true;
    }
    if (exists(runtimeSocket_) || (!systemSocket_.isEmpty() && exists(systemSocket_))) {
        return true;
    }
    const qint64 settledBefore = fileSystemNow_() - unsettledNs;
    for (Configuration& configuration : configurations_) {
        if (namesDefaultServer(configuration, settledBefore)) {
            return true;
        }
    }
    return !folder_.isEmpty() && dropInNamesDefaultServer(settledBefore);
}

bool Search::namesDefaultServer(Configuration& configuration, qint64 settledBefore) {
    struct stat info {};
    // Followed through a link: the target is what the library reads.
    if (::stat(configuration.path.constData(), &info) != 0) {
        configuration.quiet.reset();
        return false;
    }
    const Stamp stamp{static_cast<quint64>(info.st_dev), static_cast<quint64>(info.st_ino),
                      static_cast<qint64>(info.st_size), nanosOf(info.st_mtim),
                      nanosOf(info.st_ctim)};
    if (configuration.quiet == stamp) {
        return false;
    }
    configuration.quiet.reset();
    ++filesRead_;
    if (fileNamesDefaultServer(configuration.path.constData())) {
        return true;
    }
    // Any change after the stamp was taken gives a later change time; only a pipe or device
    // may say something else with the same stamp.
    if (S_ISREG(info.st_mode) && stamp.changedNs < settledBefore) {
        configuration.quiet = stamp;
    }
    return false;
}

// Whether a drop-in file of the folder names a default server; none when there is no folder.
// Any one naming a server is enough, so the order the library reads them in does not matter.
// The folder's stamp changes with every file put in, taken out or renamed there, so while it
// stays the names listed last are still the folder's.
bool Search::dropInNamesDefaultServer(qint64 settledBefore) {
    struct stat info {};
    if (::stat(folder_.constData(), &info) != 0) {
        folderStamp_.reset();
        dropIns_.clear();
        return false;
    }
    const Stamp stamp{static_cast<quint64>(info.st_dev), static_cast<quint64>(info.st_ino),
                      static_cast<qint64>(info.st_size), nanosOf(info.st_mtim),
                      nanosOf(info.st_ctim)};
    if (folderStamp_ != stamp) {
        folderStamp_.reset();
        DIR* directory = ::opendir(folder_.constData());
        if (directory == nullptr) {
            dropIns_.clear();
            return false;
        }
        std::vector<Configuration> listed;
        while (const dirent* entry = ::readdir(directory)) {
            const QByteArrayView name(entry->d_name);
            if (!name.endsWith(".conf") || (entry->d_type != DT_REG && entry->d_type != DT_LNK &&
                                            entry->d_type != DT_UNKNOWN)) {
                continue;
            }
            Configuration configuration{folder_ + entry->d_name, std::nullopt};
            // A file listed before keeps what was known of it.
            for (const Configuration& before : dropIns_) {
                if (before.path == configuration.path) {
                    configuration.quiet = before.quiet;
                    break;
                }
            }
            listed.push_back(std::move(configuration));
        }
        ::closedir(directory);
        dropIns_ = std::move(listed);
        if (stamp.changedNs < settledBefore) {
            folderStamp_ = stamp;
        }
    }
    for (Configuration& configuration : dropIns_) {
        if (namesDefaultServer(configuration, settledBefore)) {
            return true;
        }
    }
    return false;
}

} // namespace lullwick::PulseServerPresence
