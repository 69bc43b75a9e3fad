// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/EmptyContentPlaceholder.h"

#include "ui/settings/TabSymbols.h"
#include "ui/widgets/PaletteFollower.h"
#include "ui/widgets/SecondaryStyle.h"

#include <QLabel>
#include <QVBoxLayout>

namespace lullwick {

// Stacks a symbol, a title and a description between two stretches, which keep the group
// vertically centred, and fills them through setContent. The symbol is a pixmap with its colour
// painted in, so unlike the texts it has to be drawn again when colours change. That is why
// drawSymbol is called by setContent for a new symbol and by PaletteFollower for a palette or
// style change.
EmptyContentPlaceholder::EmptyContentPlaceholder(QWidget* parent)
    : QWidget(parent), symbolLabel_(new QLabel(this)), title_(new QLabel(this)),
      description_(new QLabel(this)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 16, 32, 16);
    layout->addStretch();
    symbolLabel_->setAlignment(Qt::AlignCenter);
    layout->addWidget(symbolLabel_);

    title_->setObjectName(QStringLiteral("placeholderTitle"));
    QFont font = title_->font();
    font.setPointSizeF(font.pointSizeF() * 1.3);
    font.setWeight(QFont::DemiBold);
    title_->setFont(font);
    title_->setAlignment(Qt::AlignCenter);
    title_->setWordWrap(true);
    layout->addWidget(title_);

    description_->setObjectName(QStringLiteral("placeholderDescription"));
    description_->setAlignment(Qt::AlignCenter);
    description_->setWordWrap(true);
    SecondaryStyle::apply(description_);
    layout->addWidget(description_);
    layout->addStretch();
    // The follower calls drawSymbol once right here, before setContent has named a symbol; the
    // empty check in drawSymbol covers that first call.
    PaletteFollower::follow(symbolLabel_, [this] { drawSymbol(); });
}

void EmptyContentPlaceholder::drawSymbol() {
    if (symbol_.isEmpty()) {
        return;
    }
    // The colour comes from the description label, which SecondaryStyle dims, so the symbol is as
    // subdued as the supporting text.
    const QColor colour = description_->palette().color(QPalette::WindowText);
    symbolLabel_->setPixmap(TabSymbols::pixmap(symbol_, 44, colour, devicePixelRatioF()));
}

void EmptyContentPlaceholder::setContent(const QString& symbol, const QString& title,
                                         const QString& description) {
    if (symbol != symbol_) {
        symbol_ = symbol;
        drawSymbol();
    }
    title_->setText(title);
    description_->setText(description);
}

QString EmptyContentPlaceholder::title() const {
    return title_->text();
}

QString EmptyContentPlaceholder::description() const {
    return description_->text();
}

} // namespace lullwick
