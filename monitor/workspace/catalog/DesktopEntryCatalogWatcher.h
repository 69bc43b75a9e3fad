// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTimer>

namespace lullwick {

class DesktopEntryCatalog;

/// Keeps a catalog current while the program runs: watches its applications folders (with
/// their subfolders) and reads the catalog again on the next turn of the event loop after any
/// change there. For a folder that does not exist yet it watches the nearest existing parent,
/// but only to see the folder come into being: other changes there read nothing.
class DesktopEntryCatalogWatcher : public QObject {
    Q_OBJECT
public:
    /// The catalog must outlive the watcher.
    explicit DesktopEntryCatalogWatcher(DesktopEntryCatalog& catalog, QObject* parent = nullptr);

signals:
    /// After each reading of the catalog.
    void reloaded();

private:
    void onDirectoryChanged(const QString& path);
    void settle();
    /// Right after a reading, the folders it listed are those a walk would find.
    enum class Subfolders { asCatalogListed, walked };
    QSet<QString> watchFolders(Subfolders subfolders);

    DesktopEntryCatalog& catalog_;
    QFileSystemWatcher watcher_;
    QTimer settleTimer_;
    /// Folders whose changes are changes of the catalog: the existing applications folders and
    /// their subfolders.
    QSet<QString> contentFolders_;
    /// The applications folders that existed at the last look.
    QSet<QString> existing_;
    bool contentChanged_ = false;
};

} // namespace lullwick
