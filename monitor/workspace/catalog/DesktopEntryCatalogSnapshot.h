// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DesktopEntry.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>
#include <vector>

namespace lullwick {

/// What the system tells of a file without opening it. A rewrite, a replacement or a new link
/// target changes at least one of these, so a file with the same stamp has the same bytes.
struct DesktopFileStamp {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;

    friend bool operator==(const DesktopFileStamp&, const DesktopFileStamp&) = default;
};

/// What a reading of the catalog learnt of each file it opened, so that a later one opens only
/// the files that changed since.
struct DesktopEntryCatalogSnapshot {
    struct File {
        /// Absolute path, as listed in its applications folder.
        QString path;
        DesktopFileStamp stamp;
        /// None for a file that decides its ID but gives no entry (hidden, not an application,
        /// malformed).
        std::optional<DesktopEntry> entry;

        friend bool operator==(const File&, const File&) = default;
    };
    /// An applications folder's tree as a reading listed it: while none of its folders has
    /// another stamp, it holds the same desktop files. Only a tree of folders and regular files
    /// is kept, as a link may point elsewhere with no folder changing.
    struct Listing {
        struct Folder {
            /// Relative to the root, empty for the root itself.
            QString path;
            DesktopFileStamp stamp;

            friend bool operator==(const Folder&, const Folder&) = default;
        };
        /// A desktop file of the tree: most are a file read, named by their place in `files`,
        /// the others by their path relative to the root.
        struct Listed {
            qsizetype read = -1;
            QString path;

            friend bool operator==(const Listed&, const Listed&) = default;
        };
        /// The applications folder, absolute.
        QString root;
        /// Every folder of the tree, the root first.
        std::vector<Folder> folders;
        /// The desktop files, in the order of their paths' text.
        std::vector<Listed> files;

        friend bool operator==(const Listing&, const Listing&) = default;
    };
    /// The names are read in this locale's language.
    QString locale;
    std::vector<File> files;
    std::vector<Listing> listings;

    friend bool operator==(const DesktopEntryCatalogSnapshot&,
                           const DesktopEntryCatalogSnapshot&) = default;
};

} // namespace lullwick
