// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DesktopEntryCatalogSnapshot.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <chrono>
#include <optional>

namespace lullwick {

/// The catalog's last reading, kept in the user's cache folder so that a later start opens
/// only the desktop files that changed. Only a cache: a file that is missing, not the user's
/// own, of another format or damaged is not loaded, and the catalog is then read in full. What
/// it holds is shown and matched, never run: a start reads its entry again.
class DesktopEntryCatalogCache {
public:
    /// A few hundred bytes per entry; far above any real catalog.
    static constexpr qsizetype kLargestFile = 16 * 1024 * 1024;
    static constexpr quint32 kVersion = 2;

    /// A file changed this shortly before a writing may change again within the same tick of
    /// the file system's clock, unseen by its stamp: it is left for the next start to read.
    static constexpr std::chrono::nanoseconds kUnsettled = std::chrono::seconds(2);

    explicit DesktopEntryCatalogCache(QString folder,
                                      std::chrono::nanoseconds unsettled = kUnsettled);

    /// `$XDG_CACHE_HOME/lullwick`, else `~/.cache/lullwick`.
    static QString standardFolder();
    QString filePath() const;

    std::optional<DesktopEntryCatalogSnapshot> load() const;
    /// Replaces the file in one step; false, the old file kept, when it cannot be written.
    bool save(const DesktopEntryCatalogSnapshot& snapshot) const;

    static QByteArray encode(const DesktopEntryCatalogSnapshot& snapshot);
    static std::optional<DesktopEntryCatalogSnapshot> decode(QByteArrayView bytes);

private:
    QString folder_;
    qint64 unsettledNs_;
};

} // namespace lullwick
