// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/log/FreedMemoryBanner.h"

#include "ui/log/LogText.h"
#include "ui/settings/TabSymbols.h"
#include "ui/widgets/PaletteFollower.h"
#include "ui/widgets/SecondaryStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

namespace lullwick {

// Shows a total of freed memory as two lines of text beside a symbol and a reset button, over a
// rounded wash. display() is the one way in for new figures: it sets both lines, the button's
// visibility and the accessible name together. Pressing the button just runs the callback, so the
// banner keeps its old text until the owner calls display() again.
FreedMemoryBanner::FreedMemoryBanner(std::function<void()> reset, const QTimeZone& zone,
                                     const QLocale& locale, QWidget* parent)
    : QFrame(parent), onReset_(std::move(reset)), zone_(zone), locale_(locale),
      headline_(new QLabel(this)), detail_(new QLabel(this)),
      reset_(new QPushButton(tr("&Reset…"), this)) {
    setObjectName(QStringLiteral("freedMemoryBanner"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(10);

    auto* symbol = new QLabel(this);
    // The highlight colour and the pixel ratio are baked into the pixmap, so it is made inside the
    // follower's callback, where it can be made again for another palette.
    PaletteFollower::follow(symbol, [symbol] {
        symbol->setPixmap(TabSymbols::pixmap(QStringLiteral("memorychip"), 30,
                                             symbol->palette().color(QPalette::Highlight),
                                             symbol->devicePixelRatioF()));
    });
    symbol->setAlignment(Qt::AlignTop);
    layout->addWidget(symbol);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    QFont headlineFont = headline_->font();
    headlineFont.setWeight(QFont::DemiBold);
    headline_->setFont(headlineFont);
    texts->addWidget(headline_);
    detail_->setWordWrap(true);
    // With the label's automatic format, text that looks like markup would be interpreted instead
    // of shown as written.
    detail_->setTextFormat(Qt::PlainText);
    SecondaryStyle::applyCallout(detail_);
    texts->addWidget(detail_);
    layout->addLayout(texts, 1);

    reset_->setToolTip(tr("Start counting freed memory from zero."));
    layout->addWidget(reset_, 0, Qt::AlignVCenter);
    connect(reset_, &QPushButton::clicked, this, [this] {
        // Calling an empty std::function throws, so a banner built without a callback ignores the
        // press.
        if (onReset_) {
            onReset_();
        }
    });
    // Gives the labels, the button and the accessible name a consistent state before the owner
    // supplies real figures.
    display(FreedMemory());
}

void FreedMemoryBanner::display(const FreedMemory& freed) {
    headline_->setText(LogText::freedHeadline(freed, locale_));
    detail_->setText(LogText::freedDetail(freed, zone_, locale_));
    reset_->setVisible(freed.apps >= 1);
    // The banner reads as one element: its two lines together.
    setAccessibleName(headline_->text() + QStringLiteral(". ") + detail_->text());
}

QString FreedMemoryBanner::headline() const {
    return headline_->text();
}

QString FreedMemoryBanner::detail() const {
    return detail_->text();
}

void FreedMemoryBanner::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = palette().color(QPalette::WindowText);
    // A faint wash of the text colour, visible on light and dark backgrounds alike.
    fill.setAlphaF(0.06F);
    QPainterPath path;
    // The half-pixel inset keeps the antialiased edge inside the widget: at 200 by 60 the shape
    // runs from 0.5 to 199.5 across. Child widgets are painted after this, so the wash lies
    // beneath the texts.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    painter.fillPath(path, fill);
}

} // namespace lullwick
