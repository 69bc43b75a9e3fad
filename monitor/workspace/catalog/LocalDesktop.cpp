// SPDX-License-Identifier: GPL-3.0-or-later
#include "LocalDesktop.h"

#include "monitor/workspace/process/ProcessReader.h"

#include <QFileInfo>

namespace lullwick::LocalDesktop {

std::optional<QString> applicationLocation(const DesktopEntryCatalog& catalog,
                                           const QString& bundleIdentifier) {
    if (auto entry = catalog.find(bundleIdentifier)) {
        return entry->path;
    }
    return std::nullopt;
}

QString iconForFile(const DesktopEntryCatalog& catalog, const QString& path) {
    // The ID is the path under the first applications folder that holds it, as the catalog
    // named it; an entry of that ID from another file is not this file's.
    for (const QString& folder : catalog.folders()) {
        const QString prefix = QFileInfo(folder).absoluteFilePath() + u'/';
        if (!path.startsWith(prefix) || !path.endsWith(QStringLiteral(".desktop"))) {
            continue;
        }
        QString id = path.sliced(prefix.size());
        id.chop(qsizetype(sizeof ".desktop") - 1);
        id.replace(u'/', u'-');
        if (auto entry = catalog.find(id); entry && entry->path == path) {
            return entry->icon;
        }
    }
    return {};
}

std::optional<quint64> memoryFootprint(qint32 processIdentifier) {
    if (processIdentifier <= 0) {
        return std::nullopt;
    }
    return ProcessReader::memoryFootprint(processIdentifier);
}

QList<qint32> childProcessIdentifiers(qint32 processIdentifier) {
    if (processIdentifier <= 0) {
        return {};
    }
    return ProcessReader::childProcessIdentifiers(processIdentifier);
}

} // namespace lullwick::LocalDesktop
