// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DesktopEntry.h"
#include "DesktopEntryCatalogSnapshot.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace lullwick {

/// The installed applications, from the desktop files in the XDG applications folders.
/// Entries that are hidden (`Hidden=true`, `NoDisplay` is kept), not of type Application, or
/// malformed are skipped without noise, and so are files that are not regular or larger than
/// `kLargestEntry`, as if they were not there. The first folder that holds an ID wins.
class DesktopEntryCatalog {
public:
    /// Real entries are a few kilobytes; the largest known ones, with every translation, some
    /// tens.
    static constexpr qsizetype kLargestEntry = 1024 * 1024;
    /// When the folders are read: at creation, or at the first `reload` (empty until then).
    enum class Reading { now, later };
    /// Whether an entry of that ID is wanted at all.
    using IdFilter = std::function<bool(const QString& id)>;

    /// Reads the folders of `applicationDirectories()`.
    DesktopEntryCatalog();
    /// Reads the given folders, highest priority first.
    explicit DesktopEntryCatalog(QStringList applicationFolders, Reading reading = Reading::now);
    /// Reads only the files of the wanted IDs: for a question about a few apps, the other
    /// files are left unopened. Which file decides an ID is the same as in a full reading.
    DesktopEntryCatalog(QStringList applicationFolders, IdFilter wanted);

    /// `$XDG_DATA_HOME/applications`, then each `$XDG_DATA_DIRS` entry's `applications`, with
    /// the XDG defaults when the variables are unset or empty.
    static QStringList applicationDirectories();

    /// Reads one desktop file, for example one the user chose. The ID is the path relative to
    /// an applications folder (subfolders joined with "-") when the file lies in one, else the
    /// file name; none when the file is not a readable application entry.
    static std::optional<DesktopEntry> read(const QString& path);

    /// Reads the folders again.
    void reload();
    /// False until the folders were first read.
    bool isRead() const { return read_; }

    /// The next reading takes each file whose stamp is still the one in `snapshot` from it,
    /// unopened; any other reading opens every file. A snapshot of another locale is ignored.
    void reuse(DesktopEntryCatalogSnapshot snapshot);
    /// What the last reading learnt, for a later start to reuse.
    DesktopEntryCatalogSnapshot snapshot() const;
    /// The files the last reading opened.
    qsizetype filesOpened() const { return filesOpened_; }
    /// The folders the last reading listed: a reading from a snapshot lists none of a tree
    /// whose folders all kept their stamps.
    qsizetype foldersListed() const { return foldersListed_; }
    /// The subfolders the last reading found under `folder`, one of `folders()`, as paths
    /// under it, as a walk of the tree lists them; none when that folder was not read, or its
    /// tree held a link or a name of unknown type, which only a look of its own tells apart.
    std::optional<QStringList> listedSubfolders(const QString& folder) const;
    /// Whether the last reading found a file added, removed or changed since the reading or
    /// snapshot it started from.
    bool changedAtLastReading() const { return changed_; }

    std::optional<DesktopEntry> find(const QString& id) const;
    /// The entry whose `StartupWMClass` equals the class or the instance, else the one whose ID
    /// equals the class; compared without regard to case.
    std::optional<DesktopEntry> findByWindowClass(const QString& wmClass,
                                                  const QString& wmInstance) const;
    /// Every entry, in the order of the folders and, within one, of the file names.
    const QList<DesktopEntry>& entries() const { return entries_; }
    const QStringList& folders() const { return folders_; }

private:
    /// The files of the last reading, without its listings.
    DesktopEntryCatalogSnapshot filesSnapshot() const;

    QStringList folders_;
    IdFilter wanted_;
    bool read_ = false;
    QList<DesktopEntry> entries_;
    /// Each ID the last reading decided, to its place in `entries_`, -1 for none (hidden, not
    /// an application, malformed, not wanted).
    QHash<QString, qsizetype> byId_;
    /// Each file opened, with its place in `entries_` (-1 for none), kept small as it stays
    /// for the program's life.
    struct KnownFile {
        QString path;
        DesktopFileStamp stamp;
        qsizetype entry = -1;
    };
    std::vector<KnownFile> known_;
    /// What the last reading listed of an applications folder's tree. Its files are those of
    /// `known_` in the range and the few passed over, so that the names are not kept twice.
    struct Tree {
        QString folder;
        QString root;
        /// Folders and regular files only, every folder opened: the listing can be kept.
        bool exact = false;
        std::vector<DesktopEntryCatalogSnapshot::Listing::Folder> folders;
        std::size_t firstKnown = 0;
        std::size_t endKnown = 0;
        QStringList passedOver;
    };
    std::vector<Tree> trees_;
    QString knownLocale_;
    std::optional<DesktopEntryCatalogSnapshot> reused_;
    qsizetype filesOpened_ = 0;
    qsizetype foldersListed_ = 0;
    bool changed_ = false;
    /// StartupWMClass and ID, each to its first entry, compared case-folded; made when first
    /// asked. Open tables of entry places, so that the entries' own texts are the keys and
    /// building one takes no allocation per entry.
    struct WindowClassIndex {
        std::vector<qint32> byStartupWMClass;
        std::vector<qint32> byFoldedId;
    };
    mutable std::optional<WindowClassIndex> windowClassIndex_;
};

} // namespace lullwick
