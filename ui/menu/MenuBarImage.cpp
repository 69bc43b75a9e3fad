// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/menu/MenuBarImage.h"

#include <QCoreApplication>
#include <core/Pause.h>

namespace lullwick::MenuBarImages {

MenuBarImage choose(bool isUpdatePending, bool isEnabled, bool hasUnreadableRules,
                    std::optional<Instant> pausedUntil, Instant now) {
    if (isUpdatePending) {
        return MenuBarImage::updatePending;
    }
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
    return QStringLiteral(":/MenuBarIcon.svg");
}

QIcon icon(MenuBarImage image) {
    // The build draws the SVG at the sizes trays ask for; other sizes are scaled from the
    // nearest. Reading a PNG needs no plugin, so the icon shows sooner at start.
    QString name = resourcePath(image).sliced(2);
    name.chop(4);
    QIcon own;
    for (const int size : {LULLWICK_MENUBAR_SIZES}) {
        own.addFile(QStringLiteral(":/menubar/%1-%2.png").arg(name).arg(size), QSize(size, size));
    }
    if (image == MenuBarImage::updatePending) {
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
