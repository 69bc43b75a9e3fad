// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QUrl>
#include <QVariantMap>

namespace lullwick {

/// Facts about this build, fixed when it was configured.
namespace BuildInfo {

/// The information values the About tab reads, under their usual key names
/// ("CFBundleDisplayName", "CFBundleShortVersionString", "LSMinimumSystemVersion", …).
QVariantMap values();
/// The version of this build, as the update feed compares it.
QString version();
/// Lullwick's app ID, the name of its desktop file.
QString bundleIdentifier();
QUrl website();
/// Whether this build checks for updates itself; off where the distribution updates Lullwick.
bool hasUpdater();
QUrl sourceCode();

} // namespace BuildInfo

} // namespace lullwick
