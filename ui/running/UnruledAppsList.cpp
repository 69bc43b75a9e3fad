// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/running/UnruledAppsList.h"

#include "ui/running/UnruledAppRow.h"
#include "ui/running/UnruledAppsModel.h"
#include "ui/widgets/AccessibleRows.h"
#include "ui/widgets/TabOrder.h"

#include <QApplication>
#include <QFocusEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

namespace lullwick {

UnruledAppDelegate::UnruledAppDelegate(UnruledAppsModel& model, QObject* parent)
    : QStyledItemDelegate(parent), model_(model) {}

// The view asks for an editor when the list opens one for a row in sight. The new row fills itself
// in from the model, so nothing more has to be set here.
QWidget* UnruledAppDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                          const QModelIndex& index) const {
    return new UnruledAppRow(model_, model_.row(index.row()).app, model_.icon(index.row()), parent);
}

void UnruledAppDelegate::setEditorData(QWidget* editor, const QModelIndex&) const {
    // The view calls this for an open editor when the data of its row changes, which keeps the
    // caption and the controls up to date.
    if (auto* shown = qobject_cast<UnruledAppRow*>(editor)) {
        shown->refresh();
    }
}

void UnruledAppDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                              const QModelIndex&) const {
    // The controls take the whole row, so that they cover what paint() draws beneath them.
    editor->setGeometry(option.rect);
}

void UnruledAppDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    // What a row shows without its controls: icon and name, and the caption under them as
    // wide as the row, where the row with its controls has them.
    const QRect area = option.rect.adjusted(6, 4, -6, -4);
    QFont small = option.font;
    small.setPointSizeF(small.pointSizeF() * 0.85);
    const QFontMetrics smallMetrics(small);
    const QRect top = area.adjusted(0, 0, 0, -smallMetrics.height());
    const QIcon icon = model_.icon(index.row());
    const int iconSize = UnruledAppRow::iconSize;
    icon.paint(painter, QRect(top.left(), top.center().y() - iconSize / 2, iconSize, iconSize));
    const QRect name = top.adjusted(iconSize + UnruledAppRow::rowSpacing, 0, 0, 0);
    const QRect caption(name.left(), top.bottom() + 1, name.width(), smallMetrics.height());
    painter->save();
    painter->setPen(option.palette.color(QPalette::Text));
    const QFontMetrics metrics(option.font);
    painter->drawText(name, Qt::AlignLeft | Qt::AlignVCenter,
                      metrics.elidedText(index.data().toString(), Qt::ElideRight, name.width()));
    painter->setFont(small);
    painter->setPen(option.palette.color(QPalette::PlaceholderText));
    painter->drawText(caption, Qt::AlignLeft | Qt::AlignTop,
                      smallMetrics.elidedText(index.data(UnruledAppsModel::captionRole).toString(),
                                              Qt::ElideRight, caption.width()));
    painter->restore();
}

QSize UnruledAppDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    // Every row has the same controls, so one measured row tells the height of all.
    if (!rowSize_.isValid()) {
        // The probe has no parent and is not shown; it is gone at the end of the block, and its
        // size is kept. The index has to be a real row, because the probe reads its app from the
        // model.
        UnruledAppRow probe(model_, model_.row(index.row()).app, QIcon());
        rowSize_ = probe.sizeHint();
    }
    return rowSize_;
}

UnruledAppsList::UnruledAppsList(UnruledAppsModel& model, QWidget* parent)
    : QListView(parent), model_(model), delegate_(new UnruledAppDelegate(model, this)) {
    AccessibleRows::markList(this);
    setModel(&model);
    setItemDelegate(delegate_);
    setUniformItemSizes(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(&model, &QAbstractItemModel::modelReset, this, [this] {
        firstShown_ = 0;
        lastShown_ = -1;
        followSight();
    });
}

int UnruledAppsList::count() const {
    return model_.rowCount();
}

// Opens the controls of a row that has none yet, also out of sight. The pointer is good until the
// row's editor is closed, so it should not be kept. An index outside the model, such as the -1 for
// an unknown app, gives null.
UnruledAppRow* UnruledAppsList::row(int index) {
    if (index < 0 || index >= model_.rowCount()) {
        return nullptr;
    }
    const QModelIndex at = model_.index(index);
    if (!isPersistentEditorOpen(at)) {
        openPersistentEditor(at);
    }
    return qobject_cast<UnruledAppRow*>(indexWidget(at));
}

UnruledAppRow* UnruledAppsList::row(const std::string& bundleIdentifier) {
    return row(model_.indexOf(bundleIdentifier));
}

void UnruledAppsList::updateGeometries() {
    QListView::updateGeometries();
    // After the base class, which sets the scroll range that the rows in sight are computed from.
    // A resize or a change in the number of rows comes through here.
    followSight();
}

void UnruledAppsList::scrollContentsBy(int dx, int dy) {
    QListView::scrollContentsBy(dx, dy);
    followSight();
}

void UnruledAppsList::followSight() {
    // Opening controls lays the list out, which comes back here; and a list out of sight (also
    // one being taken down) needs none.
    if (following_ || !isVisible()) {
        return;
    }
    following_ = true;
    const int rows = model_.rowCount();
    int first = 0;
    int last = -1;
    if (rows > 0) {
        // From the scroll offset, not from the laid-out items: right after new rows come, the
        // list has not placed them yet.
        const int height =
            std::max(1, delegate_->sizeHint(QStyleOptionViewItem(), model_.index(0)).height());
        const int offset = std::max(0, verticalScrollBar()->value());
        // One row more on either side, so that Tab and Shift+Tab find a row to go on to
        // beyond the edge of the sight.
        first = std::max(0, std::min(rows - 1, offset / height) - 1);
        last = std::min(rows - 1, (offset + viewport()->height()) / height + 1);
    }
    // The rows that left the sight give up their controls, unless the user is typing in one.
    QWidget* focused = QApplication::focusWidget();
    QList<QWidget*> kept;
    for (int i = firstShown_; i <= lastShown_ && i < rows; ++i) {
        if (i >= first && i <= last) {
            continue;
        }
        const QModelIndex at = model_.index(i);
        QWidget* controls = indexWidget(at);
        if (controls != nullptr && focused != nullptr && controls->isAncestorOf(focused)) {
            kept << controls;
            continue;
        }
        closePersistentEditor(at);
    }
    QList<QWidget*> shown;
    for (int i = first; i <= last; ++i) {
        const QModelIndex at = model_.index(i);
        if (!isPersistentEditorOpen(at)) {
            openPersistentEditor(at);
        }
        shown << indexWidget(at);
    }
    firstShown_ = first;
    lastShown_ = last;
    placeInTabOrder(kept, shown);
    following_ = false;
}

void UnruledAppsList::placeInTabOrder(const QList<QWidget*>& kept, const QList<QWidget*>& shown) {
    // Controls made for rows coming into sight join the end of the window's Tab order, after
    // the button under the list; they go back to where their rows are. A row kept out of sight
    // for its focus lies above or below the ones in sight.
    QList<QWidget*> above;
    QList<QWidget*> below;
    for (QWidget* row : kept) {
        const auto* controls = qobject_cast<UnruledAppRow*>(row);
        const int index = controls ? model_.indexOf(controls->app().bundleIdentifier) : -1;
        (index < firstShown_ ? above : below) << row;
    }
    QList<QWidget*> rows = above;
    for (QWidget* row : shown) {
        if (row != nullptr) {
            rows << row;
        }
    }
    rows << below;
    // Qt puts a widget in the Tab order only after one that takes focus, which the list does
    // not; it does for the moment it is the anchor.
    const Qt::FocusPolicy policy = focusPolicy();
    setFocusPolicy(Qt::TabFocus);
    TabOrder::placeAfter(this, rows);
    setFocusPolicy(policy);
    for (QWidget* row : rows) {
        for (QWidget* control : row->findChildren<QWidget*>()) {
            if ((control->focusPolicy() & Qt::TabFocus) != 0) {
                control->installEventFilter(this);
            }
        }
    }
}

bool UnruledAppsList::eventFilter(QObject* watched, QEvent* event) {
    // The list takes no focus itself, so Tab is the keyboard's way down the rows: the row it
    // reaches comes into sight, and the rows beyond it get their controls.
    if (event->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        auto* control = qobject_cast<QWidget*>(watched);
        if (control != nullptr &&
            (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)) {
            QWidget* row = control;
            while (row != nullptr && qobject_cast<UnruledAppRow*>(row) == nullptr) {
                row = row->parentWidget();
            }
            if (row != nullptr) {
                const int index =
                    model_.indexOf(static_cast<UnruledAppRow*>(row)->app().bundleIdentifier);
                if (index >= 0) {
                    scrollTo(model_.index(index));
                }
            }
        }
    }
    return QListView::eventFilter(watched, event);
}

void UnruledAppsList::showEvent(QShowEvent* event) {
    QListView::showEvent(event);
    // While hidden the list opened no controls, so the first rows get theirs here.
    followSight();
}

} // namespace lullwick
