// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

namespace lullwick {

/// Reading and replacing the settings file without ever following a link, opening a pipe or a
/// device, or changing a file or folder the user made read-only.
namespace SettingsFile {

struct Read {
    enum class Kind {
        /// `bytes` holds the file.
        file,
        /// There is no file yet.
        absent,
        /// Something is there that must not be read or replaced; `problem` says what.
        notAFile,
    };
    Kind kind = Kind::absent;
    QByteArray bytes;
    QString problem;
};

/// The file's bytes when `path` names a regular file (not through a link); what is there
/// instead otherwise. Never blocks.
Read read(const QString& path);

/// Empty when `bytes` replaced the file in one step (a new file only for its owner, missing
/// folders only for their owner); else why not, with the file as it was.
QString replace(const QString& path, const QByteArray& bytes);

/// Removes what replacements of `path` that were cut short left beside it: the temporary files
/// named after it with six more letters and digits (not six small letters, which make a word
/// the user may have chosen), where they are regular files of this user. Links and
/// anything else of that name are left alone, never followed. Only the one run that owns the
/// file may call this, as another run's replacement under way looks the same.
void removeLeftovers(const QString& path);

} // namespace SettingsFile

} // namespace lullwick
