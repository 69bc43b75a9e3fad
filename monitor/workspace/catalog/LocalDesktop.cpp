// SPDX-License-Identifier: GPL-3.0-or-later
#include "LocalDesktop.h"

#include "monitor/workspace/process/ProcessReader.h"

namespace lullwick::LocalDesktop {

std::optional<QString> applicationLocation(const DesktopEntryCatalog& catalog,
                                           const QString& bundleIdentifier) {
    if (auto entry = catalog.find(bundleIdentifier)) {
        return entry->path;
    }
    return std::nullopt;
}

QString iconForFile(const QString& path) {
    if (auto entry = DesktopEntryCatalog::read(path)) {
        return entry->icon;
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
