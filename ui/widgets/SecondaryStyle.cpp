#include "ui/widgets/SecondaryStyle.h"

#include <QLabel>
#include <QPalette>

namespace lullwick::SecondaryStyle {

void apply(QLabel* label) {
    QPalette palette = label->palette();
    QColor text = palette.color(QPalette::WindowText);
    // Half-way to the background keeps the contrast readable in light and dark themes.
    const QColor background = palette.color(QPalette::Window);
    text.setRgb((text.red() * 3 + background.red() * 2) / 5,
                (text.green() * 3 + background.green() * 2) / 5,
                (text.blue() * 3 + background.blue() * 2) / 5);
    palette.setColor(QPalette::WindowText, text);
    label->setPalette(palette);
}

void applyCallout(QLabel* label) {
    apply(label);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 0.92);
    label->setFont(font);
}

} // namespace lullwick::SecondaryStyle
