// SPDX-License-Identifier: GPL-3.0-or-later
#include "DesktopEntryCatalogWatcher.h"

#include "DesktopEntryCatalog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <dirent.h>
#include <sys/stat.h>

namespace lullwick {

namespace {

// Enough for any real folder depth; a tree that keeps growing while we look is followed on its
// next change instead.
constexpr int kMaxSettleRounds = 32;

/// The subfolders under `folder`, as a walk of its tree lists them: hidden ones left out, a link
/// to a folder listed but not entered. Only the listings are read: the type comes with each
/// name, so the thousands of files beside the folders cost no look of their own.
void addSubfolders(const QByteArray& folder, QSet<QString>& out, int depth = 0) {
    // As deep as the catalog reads.
    if (depth > 16) {
        return;
    }
    DIR* dir = ::opendir(folder.constData());
    if (dir == nullptr) {
        return;
    }
    while (const dirent* item = ::readdir(dir)) {
        if (item->d_name[0] == '.' ||
            (item->d_type != DT_DIR && item->d_type != DT_LNK && item->d_type != DT_UNKNOWN)) {
            continue;
        }
        const QByteArray path = folder + '/' + item->d_name;
        bool isDir = item->d_type == DT_DIR;
        bool isLink = item->d_type == DT_LNK;
        struct stat info {};
        if (item->d_type == DT_UNKNOWN && ::lstat(path.constData(), &info) == 0) {
            isDir = S_ISDIR(info.st_mode);
            isLink = S_ISLNK(info.st_mode);
        }
        if (isLink) {
            if (::stat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode)) {
                out.insert(QFile::decodeName(path));
            }
        } else if (isDir) {
            out.insert(QFile::decodeName(path));
            addSubfolders(path, out, depth + 1);
        }
    }
    ::closedir(dir);
}

QString nearestExistingParent(const QString& folder) {
    QString parent = QFileInfo(folder).absolutePath();
    while (!QFileInfo(parent).isDir() && parent != QDir::rootPath()) {
        parent = QFileInfo(parent).absolutePath();
    }
    return parent;
}

} // namespace

DesktopEntryCatalogWatcher::DesktopEntryCatalogWatcher(DesktopEntryCatalog& catalog,
                                                       QObject* parent)
    : QObject(parent), catalog_(catalog) {
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this,
            &DesktopEntryCatalogWatcher::onDirectoryChanged);
    settleTimer_.setSingleShot(true);
    settleTimer_.setInterval(0);
    connect(&settleTimer_, &QTimer::timeout, this, &DesktopEntryCatalogWatcher::settle);
    existing_ = watchFolders(Subfolders::asCatalogListed);
}

void DesktopEntryCatalogWatcher::onDirectoryChanged(const QString& path) {
    // A parent only tells that something next to the way to a folder may have changed; whether
    // that was the folder coming into being is decided once the burst is over.
    if (contentFolders_.contains(path)) {
        contentChanged_ = true;
    }
    // An install writes many files at once; one look after the burst is enough. Starting the
    // timer again while it waits changes nothing: it fires on the next turn of the loop.
    settleTimer_.start();
}

void DesktopEntryCatalogWatcher::settle() {
    // Folders may have come or gone, so the watches follow before the reading. A parent may
    // have been created between looking and watching: look until nothing moves.
    QSet<QString> existing;
    for (int round = 0; round < kMaxSettleRounds; ++round) {
        const QStringList before = watcher_.directories();
        existing = watchFolders(Subfolders::walked);
        const QStringList after = watcher_.directories();
        if (QSet<QString>(after.begin(), after.end()) ==
            QSet<QString>(before.begin(), before.end())) {
            break;
        }
    }
    const bool appeared = existing != existing_;
    existing_ = existing;
    if (!contentChanged_ && !appeared) {
        return;
    }
    contentChanged_ = false;
    catalog_.reload();
    emit reloaded();
}

QSet<QString> DesktopEntryCatalogWatcher::watchFolders(Subfolders subfolders) {
    QSet<QString> wanted;
    QSet<QString> content;
    QSet<QString> existing;
    for (const QString& folder : catalog_.folders()) {
        if (QFileInfo(folder).isDir()) {
            existing.insert(folder);
            content.insert(folder);
            // The catalog reads subfolders too, and a change inside one is not the folder's.
            const auto listed = subfolders == Subfolders::asCatalogListed
                                    ? catalog_.listedSubfolders(folder)
                                    : std::nullopt;
            if (listed) {
                content.unite(QSet<QString>(listed->begin(), listed->end()));
            } else {
                addSubfolders(QFile::encodeName(folder), content);
            }
            continue;
        }
        // Creating the folder, or any parent on the way to it, changes this one.
        wanted.insert(nearestExistingParent(folder));
    }
    wanted.unite(content);
    contentFolders_ = content;
    const QStringList watched = watcher_.directories();
    QStringList gone;
    for (const QString& path : watched) {
        if (!wanted.contains(path)) {
            gone.append(path);
        }
    }
    if (!gone.isEmpty()) {
        watcher_.removePaths(gone);
    }
    QStringList added;
    for (const QString& path : std::as_const(wanted)) {
        if (!watched.contains(path)) {
            added.append(path);
        }
    }
    if (!added.isEmpty()) {
        // A folder that cannot be watched is only not followed; the catalog still reads it.
        watcher_.addPaths(added);
    }
    return existing;
}

} // namespace lullwick
