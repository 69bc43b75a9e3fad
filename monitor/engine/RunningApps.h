// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/AppRule.h"

#include <QString>
#include <QStringList>
#include <string>
#include <vector>

namespace lullwick {

class DesktopEntryCatalog;
class Workspace;

/// Apps to offer the user as rules: the running ones, the installed keep-out defaults, and
/// an icon for any app.
namespace RunningApps {

/// One `hide` rule of 5 minutes per running regular app with an ID, Lullwick excepted, named
/// by its display name (else its ID), sorted by name in the standard string order.
std::vector<AppRule> runningAppCandidates(const Workspace& workspace);

/// The default `never` rules whose apps have a desktop file in `catalog`, the general list
/// first and the Linux list after it, then one per other installed app whose categories name
/// a protected kind (`ProtectedApps::protectedCategories`), named by its entry, followed by
/// one rule per installed "com.jetbrains." app; both in the order of the applications
/// folders. The wildcard default itself never becomes a rule here.
std::vector<AppRule> installedDefaults(const DesktopEntryCatalog& catalog);

/// The same from the desktop files in `applicationFolders` as they are at the call: each call
/// walks the folders again, so an app installed while the program runs is found. Every file
/// is opened, since any app may say it is of a protected kind.
std::vector<AppRule> installedDefaults(const QStringList& applicationFolders);

/// Whether the app the rule names has a desktop file; never for a wildcard rule.
bool isInstalled(const AppRule& rule, const Workspace& workspace);

/// The name the UI maps to the system's generic application icon.
inline const QString genericAppIcon = QStringLiteral("app");

/// The icon of the app's desktop file, as a theme icon name or a path; `genericAppIcon` when
/// the app is not installed or its file names no icon.
QString appIcon(const std::string& bundleIdentifier, const Workspace& workspace);

} // namespace RunningApps

} // namespace lullwick
