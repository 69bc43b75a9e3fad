// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/log/LogRow.h"

#include "ui/log/LogModel.h"
#include "ui/log/LogText.h"
#include "ui/settings/TabSymbols.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace lullwick {

namespace {

// Draws one log entry as a list row: icon, name, action and time on the first line, the verdict
// with its symbol below, and a line for freed memory if there is one. geometry() works out all
// rectangles from the texts of the model, and paint(), sizeHint() and toolTipAt() each call it, so
// that drawing, row height and tooltips agree. A widget laid over a row's lower right corner
// announces its size through setCorner(), which can make that row taller. A change of font or
// spacing must therefore be made where both measuring and drawing see it.
constexpr int margin = 6;
constexpr int iconSize = 24;
constexpr int gap = 8;
constexpr int symbolSize = 14;

// Used for measuring as well as for drawing; a weight set in just one of the two places would cut
// names or leave gaps.
QFont nameFont(const QFont& base) {
    QFont font = base;
    font.setWeight(QFont::Medium);
    return font;
}

// Scales the list's own font, so the row follows the user's font size: 10 points become 9.2 here
// and 8.5 in captionFont().
QFont calloutFont(const QFont& base) {
    QFont font = base;
    font.setPointSizeF(base.pointSizeF() * 0.92);
    return font;
}

QFont captionFont(const QFont& base) {
    QFont font = base;
    font.setPointSizeF(base.pointSizeF() * 0.85);
    return font;
}

// The transparency lets the background through, so the same factor dims the text on plain and on
// selected rows.
QColor secondary(const QPalette& palette, bool selected) {
    QColor text = palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    text.setAlphaF(0.62F);
    return text;
}

QString text(const QModelIndex& index, int role) {
    return index.data(role).toString();
}

// How wide the app's name may be drawn in `available` pixels beside " · Quit after …": the
// whole action stays when the name can give way, and a name cut short keeps at least a third.
int nameWidthBeside(const QFontMetrics& nameMetrics, const QFontMetrics& plain, const QString& name,
                    const QString& action, int available) {
    // With 300 pixels available, a name of 200 and an action of 150 do not fit together: the name
    // gets max(150, 100) = 150 and the action stays whole. With an action of 250 the name gets
    // max(50, 100) = 100 and the action is cut instead.
    const int full = nameMetrics.horizontalAdvance(name);
    const int actionWidth = plain.horizontalAdvance(QLatin1Char(' ') + action);
    if (full + actionWidth <= available) {
        return full;
    }
    return std::min(full, std::max(available - actionWidth, available / 3));
}

} // namespace

// The model hands the colour over as an int, so it is cast back here. The secondary case leaves
// the switch and takes the dimmed text colour of the palette; paint() does not use this function
// for selected rows.
QColor LogRow::symbolColour(int outcomeColour, const QPalette& palette) {
    switch (static_cast<LogText::OutcomeColour>(outcomeColour)) {
    case LogText::OutcomeColour::orange:
        return {232, 135, 0};
    case LogText::OutcomeColour::red:
        return {218, 48, 40};
    case LogText::OutcomeColour::green:
        return {40, 160, 70};
    case LogText::OutcomeColour::secondary:
        break;
    }
    return secondary(palette, false);
}

LogRow::Geometry LogRow::geometry(const QStyleOptionViewItem& option, const QModelIndex& index,
                                  const QRect& rect, QSize corner) {
    Geometry g;
    const QFontMetrics nameMetrics(nameFont(option.font));
    const QFontMetrics plain(option.font);
    const QFontMetrics callout(calloutFont(option.font));
    const QFontMetrics caption(captionFont(option.font));
    // For a row 400 pixels wide starting at 0, left is 6, textLeft is 6 + 24 + 8 = 38, and right
    // is 399 - 6 = 393, because QRect::right() is one less than left plus width.
    const int left = rect.left() + margin;
    const int textLeft = left + iconSize + gap;
    const int right = rect.right() - margin;
    int y = rect.top() + margin;

    g.icon = QRect(left, y, iconSize, iconSize);
    const int lineHeight = std::max(nameMetrics.height(), plain.height());
    const int timeWidth = plain.horizontalAdvance(text(index, LogModel::timeTextRole));
    g.time = QRect(right - timeWidth, y, timeWidth, lineHeight);
    // The time is placed first and keeps its full width; name and action share what remains before
    // it.
    const int nameWidth = nameWidthBeside(nameMetrics, plain, text(index, LogModel::appNameRole),
                                          text(index, LogModel::actionTextRole),
                                          std::max(0, g.time.left() - gap - textLeft));
    g.name = QRect(textLeft, y, nameWidth, lineHeight);
    const int actionLeft = g.name.right() + 1 + plain.horizontalAdvance(QLatin1Char(' '));
    g.action = QRect(actionLeft, y, std::max(0, g.time.left() - gap - actionLeft), lineHeight);
    y += lineHeight + 2;

    const int outcomeLeft = textLeft + symbolSize + 4;
    // The lower limit keeps a usable width for wrapping when the row is very narrow.
    const int outcomeWidth = std::max(40, right - outcomeLeft);
    // The height of 10000 is merely room to wrap into; the returned rectangle has the height the
    // text needs.
    const QRect outcomeBounds =
        callout.boundingRect(QRect(outcomeLeft, y, outcomeWidth, 10000), Qt::TextWordWrap,
                             text(index, LogModel::outcomeTextRole));
    g.symbol = QRect(textLeft, y + (callout.height() - symbolSize) / 2, symbolSize, symbolSize);
    // An empty verdict still takes one line, so the symbol beside it has its room.
    g.outcome =
        QRect(outcomeLeft, y, outcomeWidth, std::max(outcomeBounds.height(), callout.height()));
    y = g.outcome.bottom() + 1;

    const QString freed = text(index, LogModel::freedLineRole);
    // Without a freed line, g.freed stays a null rectangle, which paint() and toolTipAt() test
    // before using it.
    if (!freed.isEmpty()) {
        y += 2;
        g.freedSymbol = QRect(textLeft, y + (caption.height() - 12) / 2, 12, 12);
        g.freed = QRect(textLeft + 16, y, caption.horizontalAdvance(freed), caption.height());
        y = g.freed.bottom() + 1;
    }
    if (corner.isValid() && !corner.isEmpty()) {
        // The corner's widget lies over the last line's right end: where that line reaches
        // into it, the row gives it a line of its own.
        const int lastRight =
            !g.freed.isNull() ? g.freed.right() : g.outcome.left() + outcomeBounds.width();
        // With right at 393 and a corner 80 wide, the limit is 313. A last line ending at 310
        // needs 318 with the gap, so the row grows by the corner's height. For a wrapped verdict
        // the widest line counts, not the last one.
        if (lastRight + gap > right - corner.width()) {
            y += corner.height();
        }
    }
    g.height = y + margin - rect.top();
    return g;
}

// Sizes are kept by entry id rather than by row number, so they stay with their entry when new
// ones are inserted above. An empty size forgets the entry.
void LogRow::setCorner(const QString& id, QSize size) {
    const QSize before = corners_.value(id);
    if (size.isEmpty()) {
        corners_.remove(id);
    } else {
        corners_.insert(id, size);
    }
    if (before != size) {
        // The view lays its items out again on this signal, which makes it ask sizeHint() for the
        // new height.
        emit sizeHintChanged(QModelIndex());
    }
}

// An entry without a corner gives an invalid QSize, which geometry() ignores.
QSize LogRow::cornerOf(const QModelIndex& index) const {
    return corners_.value(index.data(LogModel::idRole).toString());
}

void LogRow::paint(QPainter* painter, const QStyleOptionViewItem& option,
                   const QModelIndex& index) const {
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    // initStyleOption() fills in the model's display text. Text and icon are cleared so that the
    // style draws just the background and the selection, and the name does not appear twice.
    background.text.clear();
    background.icon = QIcon();
    const QWidget* widget = option.widget;
    QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);

    const Geometry g = geometry(option, index, option.rect, cornerOf(index));
    const bool selected = (option.state & QStyle::State_Selected) != 0;
    const QColor primary =
        option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    const QColor dim = secondary(option.palette, selected);
    // Pixmaps are made at the device's pixel ratio, so the symbols stay sharp on dense screens.
    const qreal ratio = painter->device() != nullptr ? painter->device()->devicePixelRatioF() : 1;

    // The view uses the same painter for other rows, so the fonts and pens set below must not
    // outlast this one.
    painter->save();
    index.data(LogModel::iconRole).value<QIcon>().paint(painter, g.icon);

    // Name and action share the space left of the time; measured with the painter's own
    // fonts, which may differ from the ones the list laid out with.
    painter->setFont(nameFont(option.font));
    painter->setPen(primary);
    const QFontMetrics nameMetrics(painter->font());
    const QFontMetrics plainMetrics(option.font);
    const int available = std::max(0, g.time.left() - gap - g.name.left());
    const QString fullName = text(index, LogModel::appNameRole);
    const int nameWidth = nameWidthBeside(nameMetrics, plainMetrics, fullName,
                                          text(index, LogModel::actionTextRole), available);
    // A name that fits is drawn whole: eliding at its own width can cut it for a rounding.
    const QString name = nameWidth >= nameMetrics.horizontalAdvance(fullName)
                             ? fullName
                             : nameMetrics.elidedText(fullName, Qt::ElideRight, nameWidth);
    painter->drawText(QRect(g.name.left(), g.name.top(), nameWidth, g.name.height()),
                      Qt::AlignLeft | Qt::AlignVCenter, name);
    painter->setFont(option.font);
    painter->setPen(dim);
    // The action starts after the name as drawn, not at g.action: an elided name can be narrower
    // than its slot, and a gap would show.
    const int actionLeft =
        g.name.left() + nameMetrics.horizontalAdvance(name) + plainMetrics.horizontalAdvance(' ');
    const QRect action(actionLeft, g.name.top(), std::max(0, g.time.left() - gap - actionLeft),
                       g.name.height());
    painter->drawText(action, Qt::AlignLeft | Qt::AlignVCenter,
                      plainMetrics.elidedText(text(index, LogModel::actionTextRole), Qt::ElideRight,
                                              action.width()));
    painter->drawText(g.time, Qt::AlignRight | Qt::AlignVCenter,
                      text(index, LogModel::timeTextRole));

    // On a selected row the symbol takes the text colour, as its own colour might not stand out
    // against the highlight.
    const QColor symbolColour =
        selected
            ? primary
            : LogRow::symbolColour(index.data(LogModel::symbolColourRole).toInt(), option.palette);
    painter->drawPixmap(g.symbol, TabSymbols::pixmap(text(index, LogModel::symbolNameRole),
                                                     symbolSize, symbolColour, ratio));
    painter->setFont(calloutFont(option.font));
    painter->setPen(primary);
    painter->drawText(g.outcome, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop,
                      text(index, LogModel::outcomeTextRole));

    if (!g.freed.isNull()) {
        painter->drawPixmap(g.freedSymbol,
                            TabSymbols::pixmap(QStringLiteral("memorychip"), 12, dim, ratio));
        painter->setFont(captionFont(option.font));
        painter->setPen(dim);
        painter->drawText(g.freed, Qt::AlignLeft | Qt::AlignVCenter,
                          text(index, LogModel::freedLineRole));
    }
    painter->restore();
}

QSize LogRow::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // The verdict wraps, so the height depends on the width the list gives the row.
    int width = option.rect.width();
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget)) {
        width = view->viewport()->width();
    }
    // Keeps the wrapping width reasonable when the view has not been given its real size yet.
    width = std::max(width, 200);
    return {width, geometry(option, index, QRect(0, 0, width, 0), cornerOf(index)).height};
}

// Returns an empty text where there is nothing to explain. The corner is not passed to geometry(),
// since it changes the row's height but none of the rectangles tested here.
QString LogRow::toolTipAt(const QStyleOptionViewItem& option, const QModelIndex& index,
                          const QPoint& pos) {
    const Geometry g = geometry(option, index, option.rect);
    if (g.time.contains(pos)) {
        return text(index, LogModel::fullDateRole);
    }
    // A name cut short shows whole under the pointer.
    const QString name = text(index, LogModel::appNameRole);
    if (g.name.contains(pos) &&
        QFontMetrics(nameFont(option.font)).horizontalAdvance(name) > g.name.width()) {
        return name;
    }
    // The symbol and its text count as one area, including the gap between them.
    if (!g.freed.isNull() && g.freed.united(g.freedSymbol).contains(pos)) {
        return tr("Memory the app used just before it was asked to quit.");
    }
    return {};
}

bool LogRow::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                       const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event == nullptr || view == nullptr || event->type() != QEvent::ToolTip) {
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }
    const QString tip = toolTipAt(option, index, event->pos());
    if (tip.isEmpty()) {
        // Hides a tip left over from another part of the row, and reports the event as handled so
        // that no default tooltip is shown.
        QToolTip::hideText();
        return true;
    }
    QToolTip::showText(event->globalPos(), tip, view);
    return true;
}

} // namespace lullwick
