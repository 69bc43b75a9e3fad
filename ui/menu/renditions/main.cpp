// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the tray item's pictures from their SVG files at the sizes trays ask for, the way Qt's
// SVG icon engine draws them. Part of the build: the SVG files stay the source.
//   lullwick-menubar-renditions OUTPUT-FOLDER SIZE,SIZE,... FILE.svg...
// Writes OUTPUT-FOLDER/NAME-SIZE.argb32 for each file and size: the width and the height, then
// the premultiplied ARGB pixels row by row, each a 32-bit little-endian number. Pixels, not an
// image file: showing them needs no image reader, which would first look through Qt's plugins.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QtEndian>
#include <cstdio>

int main(int argc, char* argv[]) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s OUTPUT-FOLDER SIZE,SIZE,... FILE.svg...\n", argv[0]);
        return 2;
    }
    // No display is needed to draw into an image.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QDir output(QString::fromLocal8Bit(argv[1]));
    QList<int> sizes;
    for (const QString& text : QString::fromLocal8Bit(argv[2]).split(u',')) {
        bool ok = false;
        const int size = text.toInt(&ok);
        if (!ok || size <= 0) {
            std::fprintf(stderr, "not a size: %s\n", qPrintable(text));
            return 2;
        }
        sizes.append(size);
    }
    for (int i = 3; i < argc; ++i) {
        const QString source = QString::fromLocal8Bit(argv[i]);
        QSvgRenderer renderer(source);
        if (!renderer.isValid()) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(source));
            return 1;
        }
        for (const int size : sizes) {
            QSize drawn = renderer.defaultSize();
            drawn.scale(size, size, Qt::KeepAspectRatio);
            QImage image(drawn, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            renderer.render(&painter);
            painter.end();
            QByteArray pixels(8 + image.width() * image.height() * 4, Qt::Uninitialized);
            qToLittleEndian<quint32>(static_cast<quint32>(image.width()), pixels.data());
            qToLittleEndian<quint32>(static_cast<quint32>(image.height()), pixels.data() + 4);
            for (int y = 0; y < image.height(); ++y) {
                qToLittleEndian<quint32>(image.constScanLine(y), image.width(),
                                         pixels.data() + 8 + y * image.width() * 4);
            }
            QFile target(output.filePath(QStringLiteral("%1-%2.argb32")
                                             .arg(QFileInfo(source).completeBaseName())
                                             .arg(size)));
            if (!target.open(QIODevice::WriteOnly) || target.write(pixels) != pixels.size() ||
                !target.flush()) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(target.fileName()));
                return 1;
            }
        }
    }
    return 0;
}
