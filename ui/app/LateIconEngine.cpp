// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/app/LateIconEngine.h"

#include <QPainter>

namespace lullwick {

// Keeps a file name and makes the real QIcon from it on the first call that needs one, then passes
// drawing, sizes and name on to it. Those calls all go through icon(), while isNull, key and clone
// do without it.
LateIconEngine::LateIconEngine(QString fileName) : fileName_(std::move(fileName)) {}

const QIcon& LateIconEngine::icon() {
    if (!icon_) {
        icon_ = QIcon(fileName_);
    }
    return *icon_;
}

void LateIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
                           QIcon::State state) {
    icon().paint(painter, rect, Qt::AlignCenter, mode, state);
}

QPixmap LateIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) {
    return icon().pixmap(size, mode, state);
}

QPixmap LateIconEngine::scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                                     qreal scale) {
    // QIcon takes the scale second, not last.
    return icon().pixmap(size, scale, mode, state);
}

QSize LateIconEngine::actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) {
    return icon().actualSize(size, mode, state);
}

QList<QSize> LateIconEngine::availableSizes(QIcon::Mode mode, QIcon::State state) {
    return icon().availableSizes(mode, state);
}

QString LateIconEngine::iconName() {
    return icon().name();
}

// A name that is not empty gives false even if no such file exists.
bool LateIconEngine::isNull() {
    // Asked when the icon is set; the answer must not read the file.
    return fileName_.isEmpty();
}

QString LateIconEngine::key() const {
    return QStringLiteral("LateIconEngine");
}

QIconEngine* LateIconEngine::clone() const {
    auto* copy = new LateIconEngine(fileName_);
    // An icon already made is shared with the copy; one not yet made stays so in both.
    copy->icon_ = icon_;
    return copy;
}

} // namespace lullwick
