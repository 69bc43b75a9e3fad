// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/WarningPlaceholder.h"

#include "ui/widgets/SecondaryStyle.h"

#include <QIcon>
#include <QLabel>
#include <QVBoxLayout>

namespace lullwick {

// Builds a fixed column of warning symbol, title and description once, at construction. The labels
// and the members each receive the texts here, so the getters answer without consulting the
// labels, which are children of this widget and are deleted with it.
WarningPlaceholder::WarningPlaceholder(const QString& title, const QString& description,
                                       QWidget* parent)
    : QWidget(parent), title_(title), description_(description) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(48, 24, 48, 24);
    layout->addStretch();

    auto* symbol = new QLabel(this);
    // The bundled SVG is the fallback for icon themes that have no dialog-warning icon.
    symbol->setPixmap(QIcon::fromTheme(QStringLiteral("dialog-warning"),
                                       QIcon(QStringLiteral(":/icons/warning.svg")))
                          .pixmap(56, 56));
    symbol->setAlignment(Qt::AlignCenter);
    layout->addWidget(symbol);

    auto* titleLabel = new QLabel(title, this);
    titleLabel->setObjectName(QStringLiteral("placeholderTitle"));
    QFont font = titleLabel->font();
    // Scales the label's own font rather than fixing a size, so 10 pt becomes 13 pt.
    font.setPointSizeF(font.pointSizeF() * 1.3);
    font.setWeight(QFont::DemiBold);
    titleLabel->setFont(font);
    titleLabel->setAlignment(Qt::AlignCenter);
    titleLabel->setWordWrap(true);
    layout->addWidget(titleLabel);

    auto* descriptionLabel = new QLabel(description, this);
    descriptionLabel->setObjectName(QStringLiteral("placeholderDescription"));
    descriptionLabel->setAlignment(Qt::AlignCenter);
    descriptionLabel->setWordWrap(true);
    SecondaryStyle::apply(descriptionLabel);
    layout->addWidget(descriptionLabel);
    // Pairs with the stretch above the symbol, so spare height is split evenly and the content
    // stays vertically centred.
    layout->addStretch();
}

} // namespace lullwick
