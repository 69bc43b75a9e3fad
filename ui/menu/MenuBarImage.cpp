// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/menu/MenuBarImage.h"

#include <QCoreApplication>
#include <core/Pause.h>

namespace lullwick::MenuBarImages {

// Picks the menu bar image for the app's state and supplies its file, icon and spoken label. The
// tests in choose() run from most to least important, and the first that holds wins: a pending
// update hides an off state, and off hides a pause.
MenuBarImage choose(bool isUpdatePending, bool isEnabled, bool hasUnreadableRules,
                    std::optional<Instant> pausedUntil, Instant now) {
    if (isUpdatePending) {
        return MenuBarImage::updatePending;
    }
    // Rules that cannot be read show as off even while the app is enabled.
    if (!isEnabled || hasUnreadableRules) {
        return MenuBarImage::off;
    }
    if (Pause::isPaused(pausedUntil, now)) {
        return MenuBarImage::paused;
    }
    return MenuBarImage::icon;
}

QString resourcePath(MenuBarImage image) {
    switch (image) {
    case MenuBarImage::icon:
        return QStringLiteral(":/MenuBarIcon.svg");
    case MenuBarImage::off:
        return QStringLiteral(":/MenuBarIconOff.svg");
    case MenuBarImage::paused:
        return QStringLiteral(":/MenuBarIconPaused.svg");
    case MenuBarImage::updatePending:
        return QStringLiteral(":/MenuBarIconUpdate.svg");
    }
    // Reached only by a value outside the enumerators.
    return QStringLiteral(":/MenuBarIcon.svg");
}

QIcon icon(MenuBarImage image) {
    const QIcon own(resourcePath(image));
    if (image == MenuBarImage::updatePending) {
        // Prefers the desktop theme's update icon; the bundled one serves when the theme has none.
        return QIcon::fromTheme(QStringLiteral("software-update-available"), own);
    }
    return own;
}

QString accessibilityLabel(bool isUpdatePending) {
    return isUpdatePending
               ? QCoreApplication::translate("MenuBarImage", "Lullwick, update available")
               : QCoreApplication::translate("MenuBarImage", "Lullwick");
}

} // namespace lullwick::MenuBarImages
