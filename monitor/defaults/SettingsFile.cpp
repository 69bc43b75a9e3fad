// SPDX-License-Identifier: GPL-3.0-or-later
#include "SettingsFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lullwick::SettingsFile {

namespace {

constexpr mode_t ownerOnlyFolder = 0700;
// What mkostemp fills in with letters and digits.
constexpr QByteArrayView temporarySuffix = ".XXXXXX";
// Lullwick's own settings and a full log take some tens of kilobytes; a file far larger is not
// one it wrote, and reading it whole could take all memory.
constexpr qsizetype largestSettings = 64 * 1024 * 1024;

QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

/// What stands at a path that is not a regular file, for the user.
QString whatIsThere(const QString& path, mode_t mode) {
    if (S_ISLNK(mode)) {
        return QCoreApplication::translate("SettingsFile",
                                           "%1 is a symbolic link; Lullwick does not follow it.")
            .arg(shown(path));
    }
    if (S_ISDIR(mode)) {
        return QCoreApplication::translate("SettingsFile", "%1 is a folder, not a settings file.")
            .arg(shown(path));
    }
    if (S_ISFIFO(mode)) {
        return QCoreApplication::translate("SettingsFile",
                                           "%1 is a named pipe, not a settings file.")
            .arg(shown(path));
    }
    return QCoreApplication::translate("SettingsFile", "%1 is not a regular file.")
        .arg(shown(path));
}

/// Creates the missing folders of `path` one by one, each for its owner only.
void makeFolders(const QString& path) {
    const QString parent = QFileInfo(path).path();
    struct stat info {};
    if (parent == path || ::lstat(QFile::encodeName(path).constData(), &info) == 0) {
        return;
    }
    makeFolders(parent);
    ::mkdir(QFile::encodeName(path).constData(), ownerOnlyFolder);
}

/// Whether the owner's write bit is off, or the process may not write there; root may write
/// everywhere, and must still leave alone what the user made read-only.
bool isReadOnly(const QByteArray& path, const struct stat& info) {
    return (info.st_mode & S_IWUSR) == 0 || ::access(path.constData(), W_OK) != 0;
}

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

bool writeAll(int fd, const QByteArray& bytes) {
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n =
            ::write(fd, bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            if (n == 0) {
                errno = EIO;
            }
            return false;
        }
        written += n;
    }
    return true;
}

Read tooLarge(const QString& path) {
    return {Read::Kind::notAFile,
            {},
            QCoreApplication::translate("SettingsFile", "%1 is too large to be a settings file.")
                .arg(shown(path))};
}

QString notSaved(const QString& reason) {
    return QCoreApplication::translate("SettingsFile", "Settings could not be saved: %1")
        .arg(reason);
}

} // namespace

Read read(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat link {};
    if (::lstat(name.constData(), &link) != 0) {
        if (errno == ENOENT) {
            return {Read::Kind::absent, {}, {}};
        }
        return {Read::Kind::notAFile,
                {},
                QCoreApplication::translate("SettingsFile", "%1 could not be read: %2.")
                    .arg(shown(path), systemError(errno))};
    }
    if (!S_ISREG(link.st_mode)) {
        return {Read::Kind::notAFile, {}, whatIsThere(path, link.st_mode)};
    }
    // Should the file be swapped for a link or a pipe after the look above, opening it neither
    // follows the link nor waits for a writer.
    Descriptor fd(
        ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0) {
        return {Read::Kind::notAFile,
                {},
                QCoreApplication::translate("SettingsFile", "%1 could not be read: %2.")
                    .arg(shown(path), systemError(errno))};
    }
    struct stat opened {};
    if (::fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode)) {
        return {Read::Kind::notAFile, {}, whatIsThere(path, opened.st_mode)};
    }
    if (opened.st_size > largestSettings) {
        return tooLarge(path);
    }
    QByteArray bytes;
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return {Read::Kind::notAFile,
                    {},
                    QCoreApplication::translate("SettingsFile", "%1 could not be read: %2.")
                        .arg(shown(path), systemError(errno))};
        }
        if (n == 0) {
            break;
        }
        if (bytes.size() + n > largestSettings) {
            return tooLarge(path);
        }
        bytes.append(buffer, n);
    }
    return {Read::Kind::file, std::move(bytes), {}};
}

QString replace(const QString& path, const QByteArray& bytes) {
    const QString folder = QFileInfo(path).path();
    makeFolders(folder);
    const QByteArray name = QFile::encodeName(path);
    const QByteArray folderName = QFile::encodeName(folder);

    struct stat existing {};
    if (::lstat(name.constData(), &existing) == 0) {
        if (!S_ISREG(existing.st_mode)) {
            return notSaved(whatIsThere(path, existing.st_mode));
        }
        if (isReadOnly(name, existing)) {
            return notSaved(
                QCoreApplication::translate("SettingsFile", "%1 is read-only.").arg(shown(path)));
        }
    }
    struct stat folderInfo {};
    if (::stat(folderName.constData(), &folderInfo) != 0) {
        return notSaved(
            QCoreApplication::translate("SettingsFile", "the folder %1 cannot be made: %2.")
                .arg(shown(folder), systemError(errno)));
    }
    if (isReadOnly(folderName, folderInfo)) {
        return notSaved(QCoreApplication::translate("SettingsFile", "the folder %1 is read-only.")
                            .arg(shown(folder)));
    }

    // A new file in the same folder, made for the owner only, takes the old one's place in
    // one step, so that a crash leaves either the old file or the new one.
    QByteArray temporary = name + temporarySuffix.toByteArray();
    Descriptor fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (fd.get() < 0) {
        return notSaved(systemError(errno));
    }
    const auto fail = [&](int error) {
        ::unlink(temporary.constData());
        return notSaved(systemError(error));
    };
    if (!writeAll(fd.get(), bytes) || ::fsync(fd.get()) != 0) {
        return fail(errno);
    }
    if (::close(fd.release()) != 0) {
        return fail(errno);
    }
    if (::rename(temporary.constData(), name.constData()) != 0) {
        return fail(errno);
    }
    Descriptor folderFd(::open(folderName.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folderFd.get() >= 0) {
        ::fsync(folderFd.get());
    }
    return {};
}

void removeLeftovers(const QString& path) {
    const QFileInfo info(path);
    const QByteArray prefix = QFile::encodeName(info.fileName()) + '.';
    const qsizetype nameLength = prefix.size() + temporarySuffix.size() - 1;
    const int folder =
        ::open(QFile::encodeName(info.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        return;
    }
    // The listing takes the descriptor over; another is kept for the calls by name.
    const int listed = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    DIR* dir = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (dir == nullptr) {
        if (listed >= 0) {
            ::close(listed);
        }
        ::close(folder);
        return;
    }
    const auto isTemporaryName = [&](QByteArrayView name) {
        if (name.size() != nameLength || !name.startsWith(prefix)) {
            return false;
        }
        // Six small letters make a word such as "backup" more often than a random name: a
        // copy the user named so is kept, at the cost of one leftover in two hundred.
        bool onlySmallLetters = true;
        for (const char c : name.sliced(prefix.size())) {
            const bool small = c >= 'a' && c <= 'z';
            if (!small && !(c >= 'A' && c <= 'Z') && !(c >= '0' && c <= '9')) {
                return false;
            }
            onlySmallLetters = onlySmallLetters && small;
        }
        return !onlySmallLetters;
    };
    while (const dirent* item = ::readdir(dir)) {
        if (!isTemporaryName(QByteArrayView(item->d_name))) {
            continue;
        }
        struct stat found {};
        if (::fstatat(folder, item->d_name, &found, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(found.st_mode) && found.st_uid == ::geteuid()) {
            ::unlinkat(folder, item->d_name, 0);
        }
    }
    ::closedir(dir);
    ::close(folder);
}

} // namespace lullwick::SettingsFile
