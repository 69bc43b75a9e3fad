// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/settings/TabSymbols.h"

#include "monitor/files/BoundedFile.h"
#include "ui/settings/SvgImage.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <algorithm>
#include <cmath>
#include <iterator>

namespace lullwick::TabSymbols {

namespace {

// Turns symbol names into coloured pixmaps and icons, and an app's icon name or path into an icon
// with fallbacks. pixmap() finds the name in a constant table of SVG fragments, has SvgImage draw
// the fragment in black and white, then recolours it pixel by pixel. icon() gathers several sizes
// of that, and appIcon() ends with icon() when neither a file nor the theme gives a picture.
// Fragments have to stay black and white, because the recolouring reads a single channel to tell
// the two apart. Nothing is cached here, so each call draws anew.
struct Shape {
    QLatin1String name;
    const char* svg;
};

// Single-colour shapes on a 24-unit grid; the colour is laid on when drawing. A plain table, not
// a map built when first drawn, so that nothing of it is left on the heap among a closed window's
// pages.
constexpr Shape kShapes[] = {
    {QLatin1String("checkmark.circle.fill"),
     R"(<circle cx="12" cy="12" r="10"/><path d="M7 12.5l3.2 3.2L17 9" fill="none"
            stroke="#fff" stroke-width="2.2" stroke-linecap="round" stroke-linejoin="round"/>)"},
    {QLatin1String("checkmark.circle"),
     R"(<circle cx="12" cy="12" r="9.5" fill="none" stroke="#000" stroke-width="1.6"/>
            <path d="M7.5 12.5l3 3L16.5 9" fill="none" stroke="#000" stroke-width="1.8"
            stroke-linecap="round" stroke-linejoin="round"/>)"},
    {QLatin1String("exclamationmark.triangle.fill"),
     R"(<path d="M12 2.5L1.8 20.5h20.4z" stroke="#000" stroke-width="1.5"
            stroke-linejoin="round"/><path d="M12 9v5.5" stroke="#fff" stroke-width="2.2"
            stroke-linecap="round"/><circle cx="12" cy="17.3" r="1.3" fill="#fff"/>)"},
    {QLatin1String("exclamationmark.triangle"),
     R"(<path d="M12 3L2.5 20h19z" fill="none" stroke="#000" stroke-width="1.6"
            stroke-linejoin="round"/><path d="M12 9.5v5" stroke="#000" stroke-width="1.8"
            stroke-linecap="round"/><circle cx="12" cy="17.2" r="1.1"/>)"},
    {QLatin1String("xmark.octagon.fill"),
     R"(<path d="M8 2h8l6 6v8l-6 6H8l-6-6V8z"/><path d="M8.5 8.5l7 7M15.5 8.5l-7 7"
            stroke="#fff" stroke-width="2.2" stroke-linecap="round"/>)"},
    {QLatin1String("clock"),
     R"(<circle cx="12" cy="12" r="9.5" fill="none" stroke="#000" stroke-width="1.6"/>
            <path d="M12 6.5V12l3.5 2.5" fill="none" stroke="#000" stroke-width="1.8"
            stroke-linecap="round" stroke-linejoin="round"/>)"},
    {QLatin1String("info.circle"),
     R"(<circle cx="12" cy="12" r="9.5" fill="none" stroke="#000" stroke-width="1.6"/>
            <path d="M12 11v6" stroke="#000" stroke-width="2" stroke-linecap="round"/>
            <circle cx="12" cy="7.6" r="1.3"/>)"},
    {QLatin1String("questionmark.circle"),
     R"(<circle cx="12" cy="12" r="9.5" fill="none" stroke="#000" stroke-width="1.6"/>
            <path d="M9.3 9.3a2.8 2.8 0 1 1 4.2 2.4c-1 .6-1.5 1.1-1.5 2.3" fill="none"
            stroke="#000" stroke-width="1.8" stroke-linecap="round"/>
            <circle cx="12" cy="17.2" r="1.2"/>)"},
    {QLatin1String("eye"),
     R"(<path d="M1.5 12S5.5 5 12 5s10.5 7 10.5 7-4 7-10.5 7S1.5 12 1.5 12z" fill="none"
            stroke="#000" stroke-width="1.6" stroke-linejoin="round"/>
            <circle cx="12" cy="12" r="3.4"/>)"},
    {QLatin1String("memorychip"),
     R"(<rect x="5" y="5" width="14" height="14" rx="2" fill="none" stroke="#000"
            stroke-width="1.6"/><rect x="9" y="9" width="6" height="6" rx="1"/>
            <path d="M9 2v3M12 2v3M15 2v3M9 19v3M12 19v3M15 19v3M2 9h3M2 12h3M2 15h3M19 9h3
            M19 12h3M19 15h3" stroke="#000" stroke-width="1.5" stroke-linecap="round"/>)"},
    {QLatin1String("sparkles"),
     R"(<path d="M10 2l1.8 5.7L17.5 9.5l-5.7 1.8L10 17l-1.8-5.7L2.5 9.5l5.7-1.8z"/>
            <path d="M18 13l.9 2.6 2.6.9-2.6.9L18 20l-.9-2.6-2.6-.9 2.6-.9z"/>
            <path d="M18.5 2l.6 1.7 1.7.6-1.7.6-.6 1.7-.6-1.7-1.7-.6 1.7-.6z"/>)"},
    {QLatin1String("list.bullet.rectangle"),
     R"(<rect x="2" y="4" width="20" height="16" rx="2.5" fill="none" stroke="#000"
            stroke-width="1.6"/><circle cx="7" cy="9" r="1.2"/><circle cx="7" cy="12" r="1.2"/>
            <circle cx="7" cy="15" r="1.2"/><path d="M10 9h8M10 12h8M10 15h8" stroke="#000"
            stroke-width="1.6" stroke-linecap="round"/>)"},
    {QLatin1String("arrow.uturn.backward"),
     R"(<path d="M9 14L4 9l5-5" fill="none" stroke="#000" stroke-width="2"
            stroke-linecap="round" stroke-linejoin="round"/><path d="M4 9h10a6 6 0 0 1 0 12h-3"
            fill="none" stroke="#000" stroke-width="2" stroke-linecap="round"/>)"},
    {QLatin1String("app"),
     R"(<rect x="3" y="3" width="18" height="18" rx="4.5" fill="none" stroke="#000"
            stroke-width="1.6"/><path d="M8 16l4-8 4 8M9.5 13h5" fill="none" stroke="#000"
            stroke-width="1.6" stroke-linecap="round" stroke-linejoin="round"/>)"},
};

} // namespace

QPixmap pixmap(const QString& name, int size, const QColor& colour, qreal devicePixelRatio) {
    // A linear search with an exact, case-sensitive match; the table is short and needs no order.
    const auto* found = std::find_if(std::begin(kShapes), std::end(kShapes),
                                     [&name](const Shape& shape) { return name == shape.name; });
    if (found == std::end(kShapes)) {
        return {};
    }
    // The table holds bare fragments, so the root element is added here. Its viewBox maps the
    // 24-unit grid onto whatever pixel size is asked for.
    const QByteArray svg = QByteArrayLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" )"
                                             R"(viewBox="0 0 24 24">)") +
                           QByteArray(found->svg) + QByteArrayLiteral("</svg>");
    // Rounded up so that a fractional scale never gives too few pixels: 16 at 1.25 is 20, and 17
    // at 1.25 is 21.25, drawn as 22.
    const int side = static_cast<int>(std::ceil(size * devicePixelRatio));
    QImage image = SvgImage::rendered(svg, side);
    if (image.isNull()) {
        return {};
    }
    // Black parts take the colour; the white cut-outs stay white, as on a filled symbol.
    for (int y = 0; y < image.height(); ++y) {
        // The cast relies on the 32-bit format that SvgImage::rendered converts to.
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Fully transparent pixels need no colour, and skipping them avoids dividing by zero
            // below.
            const int alpha = qAlpha(line[x]);
            if (alpha == 0) {
                continue;
            }
            // Premultiplied: a white pixel has value == alpha, a black one 0.
            const double whiteness = static_cast<double>(qRed(line[x])) / alpha;
            // Blends the colour with white by whiteness, then multiplies by alpha again because
            // the image stays premultiplied. With channel 110 and alpha 128, a black pixel gives
            // 110 * 128 / 255, cut to 55, and a white one gives 128. An opaque edge pixel of value
            // 64 is about a quarter white and gives 146.
            const auto mix = [&](int channel) {
                return static_cast<int>((channel * (1 - whiteness) + 255 * whiteness) * alpha /
                                        255.0);
            };
            line[x] = qRgba(mix(colour.red()), mix(colour.green()), mix(colour.blue()), alpha);
        }
    }
    QPixmap result = QPixmap::fromImage(image);
    // Without the ratio, a 20-pixel image made for size 16 at 1.25 would be laid out as 20 units
    // wide.
    result.setDevicePixelRatio(devicePixelRatio);
    return result;
}

QIcon icon(const QString& name, const QColor& colour) {
    QIcon result;
    // Each size is drawn from the shape itself rather than scaled from another. An unknown name
    // yields only empty pixmaps, which QIcon ignores, so the icon stays null.
    for (const int size : {16, 24, 32, 48}) {
        result.addPixmap(pixmap(name, size, colour));
    }
    return result;
}

namespace {

// Far above any real app icon, even a detailed SVG.
constexpr qsizetype largestIconFile = 4 * 1024 * 1024;

// An entry may name any file as its icon, a pipe or a device among them: the file is read
// once, bounded and without waiting, and drawn from those bytes at the sizes the lists use.
QIcon iconFromFile(const QString& path) {
    const auto bytes = BoundedFile::read(path, largestIconFile);
    QIcon result;
    // The null icon tells appIcon to go on to its fallbacks.
    if (!bytes) {
        return result;
    }
    // Every size decodes the same bytes again through a fresh buffer and reader, since a read uses
    // up the source. This lets an SVG be drawn sharply at each size.
    for (const int side : {16, 24, 32, 48, 64}) {
        QBuffer source;
        source.setData(*bytes.bytes);
        QImageReader reader(&source);
        const QSize natural = reader.size();
        // Keeps the proportions and also enlarges small pictures: 128x64 becomes 32x16 for side
        // 32. If the format reports no size up front, the picture is read at its own size.
        if (natural.isValid()) {
            reader.setScaledSize(natural.scaled(side, side, Qt::KeepAspectRatio));
        }
        const QImage image = reader.read();
        if (!image.isNull()) {
            result.addPixmap(QPixmap::fromImage(image));
        }
    }
    return result;
}

} // namespace

// Tries the file or the theme first, then the theme's generic program icon, then the built-in
// "app" shape, moving on while the icon is null. An empty name, or "app" itself, skips the first
// lookup. A relative path is not opened as a file but looked up as a theme name.
QIcon appIcon(const QString& themeNameOrPath) {
    QIcon result;
    if (QFileInfo(themeNameOrPath).isAbsolute()) {
        result = iconFromFile(themeNameOrPath);
    } else if (!themeNameOrPath.isEmpty() && themeNameOrPath != QStringLiteral("app")) {
        result = QIcon::fromTheme(themeNameOrPath);
    }
    if (result.isNull()) {
        result = QIcon::fromTheme(QStringLiteral("application-x-executable"));
    }
    // This last step depends on no theme, only on the shape table and the SVG plugin.
    if (result.isNull()) {
        result = icon(QStringLiteral("app"), QColor(110, 110, 110));
    }
    return result;
}

} // namespace lullwick::TabSymbols
