// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DesktopEntryCatalog.h"

#include <QList>
#include <QString>
#include <optional>

namespace lullwick {

/// The answers every workspace gives alike, from the installed apps and /proc of this machine:
/// they do not depend on the window system.
namespace LocalDesktop {

/// The desktop file of the installed app; none when it is not installed.
std::optional<QString> applicationLocation(const DesktopEntryCatalog& catalog,
                                           const QString& bundleIdentifier);
/// The icon the catalog's entry of that desktop file names, as read with the catalog: the file
/// is not opened again. Empty when the entry names none or the file is no entry of the catalog.
QString iconForFile(const DesktopEntryCatalog& catalog, const QString& path);
/// What goes away with the process; none for an unknown (non-positive) id or an unreadable one.
std::optional<quint64> memoryFootprint(qint32 processIdentifier);
/// The direct children of the process; empty for an unknown (non-positive) id.
QList<qint32> childProcessIdentifiers(qint32 processIdentifier);

} // namespace LocalDesktop

} // namespace lullwick
