// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>

namespace lullwick {

class DesktopEntryCatalog;

/// Keeps a catalog current while the program runs: watches its applications folders (with
/// their subfolders) and, for a folder that does not exist yet, its nearest existing parent, and
/// reads the catalog again on the next turn of the event loop after any change there.
class DesktopEntryCatalogWatcher : public QObject {
    Q_OBJECT
public:
    /// The catalog must outlive the watcher.
    explicit DesktopEntryCatalogWatcher(DesktopEntryCatalog& catalog, QObject* parent = nullptr);

signals:
    /// After each reading of the catalog.
    void reloaded();

private:
    void scheduleReload();
    void reload();
    void watchFolders();

    DesktopEntryCatalog& catalog_;
    QFileSystemWatcher watcher_;
    QTimer reloadTimer_;
};

} // namespace lullwick
