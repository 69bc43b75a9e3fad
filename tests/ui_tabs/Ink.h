// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QWidget>
#include <cmath>

// What a widget's drawing looks like, for checks of the colours it is drawn in.

// The mean colour of the fully opaque pixels: the drawing, without its edges.
inline QColor inkOf(const QImage& image) {
    double r = 0, g = 0, b = 0;
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() == 255) {
                r += c.redF();
                g += c.greenF();
                b += c.blueF();
                ++n;
            }
        }
    }
    return n == 0 ? QColor() : QColor::fromRgbF(float(r / n), float(g / n), float(b / n));
}

// The colour of the text drawn on a label: its pixel farthest from the background, which
// covers most of the label.
inline QColor textOf(QWidget* label) {
    const QImage image = label->grab().toImage();
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            ++counts[image.pixel(x, y)];
        }
    }
    QRgb background = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > counts.value(background)) {
            background = it.key();
        }
    }
    QRgb farthest = background;
    const auto away = [background](QRgb c) {
        return std::abs(qRed(c) - qRed(background)) + std::abs(qGreen(c) - qGreen(background)) +
               std::abs(qBlue(c) - qBlue(background));
    };
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (away(it.key()) > away(farthest)) {
            farthest = it.key();
        }
    }
    return QColor(farthest);
}

inline double distance(const QColor& a, const QColor& b) {
    return std::abs(a.redF() - b.redF()) + std::abs(a.greenF() - b.greenF()) +
           std::abs(a.blueF() - b.blueF());
}
