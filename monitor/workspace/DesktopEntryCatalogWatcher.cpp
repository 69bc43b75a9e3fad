// SPDX-License-Identifier: GPL-3.0-or-later
#include "DesktopEntryCatalogWatcher.h"

#include "DesktopEntryCatalog.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSet>

namespace lullwick {

DesktopEntryCatalogWatcher::DesktopEntryCatalogWatcher(DesktopEntryCatalog& catalog,
                                                       QObject* parent)
    : QObject(parent), catalog_(catalog) {
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { scheduleReload(); });
    reloadTimer_.setSingleShot(true);
    reloadTimer_.setInterval(0);
    connect(&reloadTimer_, &QTimer::timeout, this, [this] { reload(); });
    watchFolders();
}

void DesktopEntryCatalogWatcher::scheduleReload() {
    // An install writes many files at once; one reading after the burst is enough. Starting
    // the timer again while it waits changes nothing: it fires on the next turn of the loop.
    reloadTimer_.start();
}

void DesktopEntryCatalogWatcher::reload() {
    // Folders may have come or gone, so the watches follow before the reading.
    watchFolders();
    catalog_.reload();
    emit reloaded();
}

void DesktopEntryCatalogWatcher::watchFolders() {
    QSet<QString> wanted;
    for (const QString& folder : catalog_.folders()) {
        if (QFileInfo(folder).isDir()) {
            wanted.insert(folder);
            // The catalog reads subfolders too, and a change inside one is not the folder's.
            QDirIterator it(folder, QDir::Dirs | QDir::NoDotAndDotDot,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                wanted.insert(it.next());
            }
            continue;
        }
        // Creating the folder, or any parent on the way to it, changes this one.
        QString parent = QFileInfo(folder).absolutePath();
        while (!QFileInfo(parent).isDir() && parent != QDir::rootPath()) {
            parent = QFileInfo(parent).absolutePath();
        }
        wanted.insert(parent);
    }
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
}

} // namespace lullwick
