// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/settings/SvgImage.h"

#include <QBuffer>
#include <QImageReader>

namespace lullwick::SvgImage {

// Names the format instead of letting the reader detect it, and converts the result so that
// callers can edit its pixels as 32-bit premultiplied values.
QImage rendered(const QByteArray& svg, int side) {
    QBuffer source;
    source.setData(svg);
    QImageReader reader(&source, "svg");
    reader.setScaledSize(QSize(side, side));
    const QImage image = reader.read();
    if (image.isNull()) {
        return {};
    }
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace lullwick::SvgImage
