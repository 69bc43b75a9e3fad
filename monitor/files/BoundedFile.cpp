// SPDX-License-Identifier: GPL-3.0-or-later
#include "BoundedFile.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lullwick::BoundedFile {

namespace {

// Reads whole files into memory up to a byte limit, or answers why not. The three entry points
// differ in how they open the file; each hands the descriptor to `readOpened`, and `Descriptor`
// closes it on every return. The buffer may be longer than the content, so the returned view
// carries the true size.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    // A copy would close the same descriptor number twice.
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    int get() const { return fd_; }

private:
    int fd_;
};

// `limit` is inclusive and must leave room for `limit + 1` in its type. A failed open may be
// passed in as a negative `fd`.
Result<QByteArrayView> readOpened(int fd, qsizetype limit, QByteArray& buffer,
                                  struct stat* opened = nullptr) {
    if (fd < 0) {
        return {std::nullopt, Refusal::unopened};
    }
    struct stat info {};
    // Asks the open descriptor, not the path, so the checks concern the very file that is read.
    if (::fstat(fd, &info) != 0) {
        return {std::nullopt, Refusal::unreadable};
    }
    if (opened != nullptr) {
        *opened = info;
    }
    if (!S_ISREG(info.st_mode)) {
        return {std::nullopt, Refusal::notRegular};
    }
    if (info.st_size > limit) {
        return {std::nullopt, Refusal::tooLarge};
    }
    // The size is a hint only: the file may grow while it is read, so one byte past the limit
    // is always asked for to see that.
    qsizetype size = 0;
    // For a size of 10000 and a large limit, 10001 bytes are asked for; the 10000 that arrive are
    // a short read, and one call is enough.
    qsizetype room = std::min<qsizetype>(limit + 1, std::max<qsizetype>(info.st_size + 1, 4096));
    while (true) {
        if (buffer.size() < room) {
            buffer.resize(room);
        }
        const qsizetype asked = room - size;
        const ssize_t n = ::read(fd, buffer.data() + size, static_cast<size_t>(asked));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return {std::nullopt, Refusal::unreadable};
        }
        if (n == 0) {
            break;
        }
        size += n;
        if (size > limit) {
            return {std::nullopt, Refusal::tooLarge};
        }
        // A short read of a regular file is its end; the call that would say so again is
        // saved. Not for the kernel's files of size 0, which are read in pieces.
        if (n < asked && size == info.st_size) {
            break;
        }
        // `size` is within the limit here, so doubling, say from 4096 to 8192, always adds room.
        // Without it the next read would ask for 0 bytes and its answer would pass for the end.
        if (size == room) {
            room = std::min<qsizetype>(limit + 1, room * 2);
        }
    }
    // The view points into `buffer` and is made after the last resize, which may move the bytes.
    // The refusal has no meaning beside bytes.
    return {QByteArrayView(buffer.constData(), size), Refusal::unopened};
}

// `O_NONBLOCK` keeps the open from waiting on a pipe without a writer; the regular-file check then
// refuses it.
constexpr int openFlags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;

} // namespace

Result<QByteArray> read(const QString& path, qsizetype limit) {
    const Descriptor fd(::open(QFile::encodeName(path).constData(), openFlags));
    QByteArray buffer;
    const Result<QByteArrayView> found = readOpened(fd.get(), limit, buffer);
    if (!found) {
        return {std::nullopt, found.refusal};
    }
    buffer.truncate(found.bytes->size());
    return {std::move(buffer), found.refusal};
}

Result<QByteArray> readOwn(const QString& path, qsizetype limit) {
    const Descriptor fd(::open(QFile::encodeName(path).constData(), openFlags | O_NOFOLLOW));
    if (fd.get() < 0) {
        // With `O_NOFOLLOW`, a link as the last path component fails with `ELOOP`.
        return {std::nullopt, errno == ELOOP ? Refusal::foreign : Refusal::unopened};
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) {
        return {std::nullopt, Refusal::unreadable};
    }
    // Mode 0644 passes and 0664 is refused. Other file types go on to `readOpened`, which answers
    // `notRegular`.
    if (S_ISREG(info.st_mode) &&
        (info.st_uid != ::geteuid() || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0)) {
        return {std::nullopt, Refusal::foreign};
    }
    QByteArray buffer;
    const Result<QByteArrayView> found = readOpened(fd.get(), limit, buffer);
    if (!found) {
        return {std::nullopt, found.refusal};
    }
    buffer.truncate(found.bytes->size());
    return {std::move(buffer), found.refusal};
}

// The view is valid only while the caller leaves `buffer` unchanged.
Result<QByteArrayView> readAt(int folder, const char* relative, qsizetype limit, QByteArray& buffer,
                              struct stat* opened) {
    const Descriptor fd(::openat(folder, relative, openFlags));
    return readOpened(fd.get(), limit, buffer, opened);
}

} // namespace lullwick::BoundedFile
