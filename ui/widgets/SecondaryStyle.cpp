// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/SecondaryStyle.h"

#include "ui/widgets/PaletteFollower.h"

#include <QApplication>
#include <QLabel>
#include <QPalette>

namespace lullwick::SecondaryStyle {

namespace {

// Worked out from the palette the label inherits, so that a theme switch is followed.
void dim(QLabel* label) {
    const QColor text = colour(label->parentWidget() ? label->parentWidget()->palette()
                                                     : QApplication::palette(label));
    QPalette own = label->palette();
    if (own.color(QPalette::WindowText) != text) {
        own.setColor(QPalette::WindowText, text);
        label->setPalette(own);
    }
}

} // namespace

// Half-way to the background keeps the contrast readable in light and dark themes.
QColor colour(const QPalette& inherited) {
    QColor text = inherited.color(QPalette::WindowText);
    const QColor background = inherited.color(QPalette::Window);
    text.setRgb((text.red() * 3 + background.red() * 2) / 5,
                (text.green() * 3 + background.green() * 2) / 5,
                (text.blue() * 3 + background.blue() * 2) / 5);
    return text;
}

void refresh(QLabel* label) {
    dim(label);
}

void apply(QLabel* label) {
    // The colour goes on the window text; a label in a list would draw with the list's text.
    label->setForegroundRole(QPalette::WindowText);
    PaletteFollower::follow(label, [label] { dim(label); });
}

void applyCallout(QLabel* label) {
    apply(label);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 0.92);
    label->setFont(font);
}

} // namespace lullwick::SecondaryStyle
