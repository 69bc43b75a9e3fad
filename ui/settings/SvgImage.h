// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QImage>

namespace lullwick::SvgImage {

/// `svg` drawn into a transparent square of `side` pixels, premultiplied; a null image when it
/// cannot be read. Drawn by Qt's SVG image plugin, so the SVG library is loaded only once a
/// window needs a drawing, not at start.
QImage rendered(const QByteArray& svg, int side);

} // namespace lullwick::SvgImage
