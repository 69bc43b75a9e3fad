// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/AppRule.h"

#include <QString>
#include <optional>
#include <string>
#include <vector>

namespace lullwick {

class AppChooser;

/// Candidate rules for apps the user picks from the installed desktop files.
namespace AppPicker {

/// Asks `chooser` for desktop files, starting in `startFolder`, and answers a `hide` rule of
/// 5 minutes for each readable one, in the chooser's order, named by its display name with
/// every ".desktop" taken out. Files that are not application entries, have no ID or are
/// Lullwick's own are left out; nothing on cancel. Duplicates stay: adding ignores them.
std::vector<AppRule> pickApps(AppChooser& chooser, const QString& startFolder,
                              const std::optional<std::string>& ownBundleIdentifier);

} // namespace AppPicker

} // namespace lullwick
