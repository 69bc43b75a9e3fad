// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QStyledItemDelegate>

namespace lullwick {

/// Draws one entry of the log: the app's icon; its name, the action and the time; the verdict
/// with its coloured symbol; and, for a counted quit, the memory it freed. Drawn rather than
/// built from widgets, so a full log scrolls smoothly.
class LogRow : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    /// The colour a verdict symbol is drawn in, for the model's colour value.
    static QColor symbolColour(int outcomeColour, const QPalette& palette);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    /// The tooltip at `pos`: the full date over the time, an explanation over the freed line,
    /// empty elsewhere.
    static QString toolTipAt(const QStyleOptionViewItem& option, const QModelIndex& index,
                             const QPoint& pos);

    /// Where the parts of a row lie within `rect`.
    struct Geometry {
        QRect icon;
        QRect name;
        QRect action;
        QRect time;
        QRect symbol;
        QRect outcome;
        QRect freedSymbol;
        QRect freed;
        int height = 0;
    };
    /// `corner` is the size of what the view lays over the row's bottom right corner (its
    /// Reopen button or note); the row grows by a line for it where its last line leaves too
    /// little room.
    static Geometry geometry(const QStyleOptionViewItem& option, const QModelIndex& index,
                             const QRect& rect, QSize corner = {});

    /// What the view lays over the corner of the entry with `id`; an empty size for none.
    void setCorner(const QString& id, QSize size);

private:
    QSize cornerOf(const QModelIndex& index) const;

    QHash<QString, QSize> corners_;
};

} // namespace lullwick
