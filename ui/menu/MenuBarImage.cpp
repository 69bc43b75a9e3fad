// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/menu/MenuBarImage.h"

#include <QCoreApplication>
#include <QImage>
#include <QPixmap>
#include <QResource>
#include <QSysInfo>
#include <QtEndian>
#include <core/Pause.h>

namespace lullwick::MenuBarImages {

namespace {

// Pixels the build drew from the SVG file, as the build writes them; none when garbled.
QImage rendition(const QString& path) {
    const QResource resource(path);
    const QByteArray data = resource.uncompressedData();
    if (data.size() < 8) {
        return {};
    }
    const auto width = qFromLittleEndian<quint32>(data.constData());
    const auto height = qFromLittleEndian<quint32>(data.constData() + 4);
    if (width == 0 || height == 0 || width > 1024 || height > 1024 ||
        data.size() != 8 + qsizetype(width) * height * 4) {
        return {};
    }
    // The icon is held all day: where the stored pixels are already in this machine's order,
    // the picture reads them in place from the program's pages instead of a copy on the heap.
    // Such a picture is never written to; a change would copy it first.
    const uchar* stored =
        resource.compressionAlgorithm() == QResource::NoCompression ? resource.data() + 8 : nullptr;
    if (QSysInfo::ByteOrder == QSysInfo::LittleEndian && stored != nullptr &&
        reinterpret_cast<quintptr>(stored) % alignof(quint32) == 0) {
        return QImage(stored, int(width), int(height), qsizetype(width) * 4,
                      QImage::Format_ARGB32_Premultiplied);
    }
    QImage image(int(width), int(height), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        qFromLittleEndian<quint32>(data.constData() + 8 + qsizetype(y) * width * 4, width,
                                   image.scanLine(y));
    }
    return image;
}

} // namespace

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
    // The build draws the SVG at the sizes trays ask for; other sizes are scaled from the
    // nearest. Neither an SVG renderer nor an image reader is loaded to show the icon.
    QString name = resourcePath(image).sliced(2);
    name.chop(4);
    QIcon own;
    for (const int size : {LULLWICK_MENUBAR_SIZES}) {
        const QImage pixels =
            rendition(QStringLiteral(":/menubar/%1-%2.argb32").arg(name).arg(size));
        if (!pixels.isNull()) {
            own.addPixmap(QPixmap::fromImage(pixels));
        }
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
