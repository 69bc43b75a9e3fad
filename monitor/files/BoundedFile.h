// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>
#include <sys/stat.h>

namespace lullwick {

/// Reading a file that another program may have put there: opening never waits (a pipe with no
/// writer, a terminal), what is not a regular file once open is refused, and no more than
/// `limit` bytes are taken, so a device or a huge file cannot hold the program or fill memory.
namespace BoundedFile {

/// Why nothing was read.
enum class Refusal {
    /// Missing, or not to be opened by this user.
    unopened,
    /// A pipe, a device, a folder or a socket.
    notRegular,
    /// Longer than the limit.
    tooLarge,
    /// The system failed the read.
    unreadable,
    /// Not the user's own: a link, another user's file, or one others may write.
    foreign,
};

template <typename Bytes> struct Result {
    std::optional<Bytes> bytes;
    Refusal refusal = Refusal::unopened;

    explicit operator bool() const { return bytes.has_value(); }
};

/// The file's bytes, the path followed through links.
Result<QByteArray> read(const QString& path, qsizetype limit);

/// The bytes of a file of the user's own, for one the program itself wrote: a link there is not
/// followed, and a file owned by another user or writable by others is refused.
Result<QByteArray> readOwn(const QString& path, qsizetype limit);

/// The bytes of `relative` under the open folder `folder`, in `buffer` (kept for the next
/// call, so that reading many files costs few allocations). `opened`, when given, gets what
/// the system told of the file once open and before the read.
Result<QByteArrayView> readAt(int folder, const char* relative, qsizetype limit, QByteArray& buffer,
                              struct stat* opened = nullptr);

} // namespace BoundedFile

} // namespace lullwick
