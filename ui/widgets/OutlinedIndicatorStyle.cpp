// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/OutlinedIndicatorStyle.h"

#include <QApplication>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>
#include <algorithm>
#include <cmath>

namespace lullwick {

namespace {

// Draws a second outline over Fusion's check boxes and radio buttons where Fusion's own would be
// too faint. `drawPrimitive()` lets the base style paint, then asks `needsOutline()`, which
// compares the window colour with its darker shade by the WCAG contrast ratio computed here.
// `installOnApplication()` puts the style in place and needs the application's style to be Fusion
// already.
double relativeLuminance(const QColor& colour) {
    const auto channel = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
           0.0722 * channel(colour.blueF());
}

// Runs from 1 for equal colours to 21 for black on white, in either order. The 0.05 keeps the
// divisor above zero for black.
double contrast(const QColor& a, const QColor& b) {
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

void OutlinedIndicatorStyle::installOnApplication() {
    QStyle* current = QApplication::style();
    // The cast keeps a second call from wrapping the style again.
    if (current == nullptr || qobject_cast<OutlinedIndicatorStyle*>(current) != nullptr ||
        current->name().compare(QStringLiteral("fusion"), Qt::CaseInsensitive) != 0) {
        return;
    }
    // The application owns the proxy, which owns a Fusion of its own.
    auto* style = new OutlinedIndicatorStyle(QStyleFactory::create(QStringLiteral("fusion")));
    // `setStyle` may delete the previous style, so `current` must not be used after it.
    QApplication::setStyle(style);
} // NOLINT(clang-analyzer-cplusplus.NewDeleteLeaks): owned by the application

OutlinedIndicatorStyle::OutlinedIndicatorStyle(QStyle* base) : QProxyStyle(base) {}

bool OutlinedIndicatorStyle::needsOutline(const QPalette& palette) {
    // Fusion's outline is the window colour made darker by 40 %.
    const QColor window = palette.color(QPalette::Window);
    // Black made darker is still black, giving a ratio of 1 and an outline; white against its
    // darker grey gives about 2, so Fusion's own outline is kept.
    return contrast(window, window.darker(140)) < 1.5;
}

void OutlinedIndicatorStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                           QPainter* painter, const QWidget* widget) const {
    // Fusion paints first, so that the new outline covers its faint one.
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    if ((element != PE_IndicatorCheckBox && element != PE_IndicatorRadioButton) ||
        option == nullptr || !needsOutline(option->palette)) {
        return;
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, element == PE_IndicatorRadioButton);
    const bool enabled = (option->state & State_Enabled) != 0;
    painter->setPen(QPen(option->palette.color(enabled ? QPalette::Active : QPalette::Disabled,
                                               QPalette::WindowText),
                         1));
    painter->setBrush(Qt::NoBrush);
    // Half a pixel inwards on each side puts the 1 pixel pen fully inside the rectangle: with a
    // width of 16 the line runs from 0.5 to 15.5 and covers 0 to 16.
    const QRectF box = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
    if (element == PE_IndicatorRadioButton) {
        painter->drawEllipse(box);
    } else {
        painter->drawRect(box);
    }
    // The painter is the caller's and gets its pen, brush and hints back.
    painter->restore();
}

} // namespace lullwick
