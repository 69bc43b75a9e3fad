// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QString>
#include <core/Instant.h>
#include <optional>

namespace lullwick {

/// The picture of the tray item, which tells at a glance what Lullwick is doing.
enum class MenuBarImage { icon, off, paused, updatePending };

namespace MenuBarImages {

/// The first that holds: an update waits; tidying is off or the rules are unreadable; a pause
/// is in force at the monitor's `now`; otherwise the plain icon.
MenuBarImage choose(bool isUpdatePending, bool isEnabled, bool hasUnreadableRules,
                    std::optional<Instant> pausedUntil, Instant now);
/// Lullwick's own artwork for the image, as drawn from `resourcePath` at build time; the
/// pending update uses the theme's symbol when there is one.
QIcon icon(MenuBarImage image);
/// The SVG file of Lullwick's own drawing of the image, in the compiled-in resources.
QString resourcePath(MenuBarImage image);
/// "Lullwick, update available" while an update waits, else "Lullwick".
QString accessibilityLabel(bool isUpdatePending);

} // namespace MenuBarImages

} // namespace lullwick
