// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/AccessibleRows.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QItemSelectionModel>

namespace lullwick::AccessibleRows {

namespace {

// Puts the row widgets of an item view into the accessibility tree in place of its cells.
// `markList` and `markRow` install one factory and set a property on the widget; when Qt asks for
// an interface, the factory reads that property and picks `ListAccessible` or `RowAccessible`. The
// list finds its rows through the index widgets and a row finds its list through its parents, so
// the two have to agree. Rows are looked up afresh at each call.
const char* const listMark = "lullwickAccessibleRows";
const char* const rowMark = "lullwickAccessibleRow";

// An index widget is a child of the view's viewport, not of the view, so one step up is not
// enough.
QAbstractItemView* listOf(const QWidget* row) {
    for (QWidget* up = row->parentWidget(); up != nullptr; up = up->parentWidget()) {
        if (auto* list = qobject_cast<QAbstractItemView*>(up)) {
            return list;
        }
    }
    return nullptr;
}

// The rows that have their widget, in the list's order.
QList<QWidget*> rowsOf(const QAbstractItemView* list) {
    QList<QWidget*> rows;
    const QAbstractItemModel* model = list->model();
    if (model == nullptr) {
        return rows;
    }
    // Rows without a widget are skipped, so a child's index is not its model row: with widgets in
    // rows 0 and 2, row 2 is child 1.
    for (int row = 0; row < model->rowCount(list->rootIndex()); ++row) {
        if (QWidget* widget = list->indexWidget(model->index(row, 0, list->rootIndex()))) {
            rows << widget;
        }
    }
    return rows;
}

class ListAccessible : public QAccessibleWidget {
public:
    explicit ListAccessible(QAbstractItemView* list) : QAccessibleWidget(list, QAccessible::List) {}

    int childCount() const override { return static_cast<int>(rows().size()); }
    QAccessibleInterface* child(int index) const override {
        const QList<QWidget*> shown = rows();
        return index >= 0 && index < shown.size()
                   ? QAccessible::queryAccessibleInterface(shown[index])
                   : nullptr;
    }
    // Searches the same list that `child()` indexes, so the two are inverse to each other; an
    // object that is no row gives -1.
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child != nullptr ? static_cast<int>(rows().indexOf(child->object())) : -1;
    }

private:
    // The cast holds because the constructor accepts nothing but an item view.
    QList<QWidget*> rows() const { return rowsOf(static_cast<QAbstractItemView*>(widget())); }
};

class RowAccessible : public QAccessibleWidget {
public:
    explicit RowAccessible(QWidget* row) : QAccessibleWidget(row, QAccessible::ListItem) {}

    // Names the list as parent, matching `ListAccessible::child()`; the default would lead up to
    // the viewport instead.
    QAccessibleInterface* parent() const override {
        if (QAbstractItemView* list = listOf(widget())) {
            return QAccessible::queryAccessibleInterface(list);
        }
        return QAccessibleWidget::parent();
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        QAbstractItemView* list = listOf(widget());
        if (list == nullptr || list->selectionMode() == QAbstractItemView::NoSelection) {
            return state;
        }
        state.selectable = true;
        state.multiSelectable = list->selectionMode() == QAbstractItemView::ExtendedSelection ||
                                list->selectionMode() == QAbstractItemView::MultiSelection;
        // `indexAt` expects viewport coordinates, which is what the geometry of a child of the
        // viewport is in. A row at y 40 with height 20 is looked up at y 49.
        const QModelIndex index = list->indexAt(widget()->geometry().center());
        state.selected = index.isValid() && list->selectionModel() != nullptr &&
                         list->selectionModel()->isSelected(index);
        return state;
    }
};

// A null result makes Qt go on to its other factories. The widget check comes first because the
// cast for rows relies on it.
QAccessibleInterface* factory(const QString& /*className*/, QObject* object) {
    if (!object->isWidgetType()) {
        return nullptr;
    }
    if (object->property(listMark).toBool()) {
        if (auto* list = qobject_cast<QAbstractItemView*>(object)) {
            return new ListAccessible(list);
        }
    }
    if (object->property(rowMark).toBool()) {
        return new RowAccessible(static_cast<QWidget*>(object));
    }
    return nullptr;
}

void installFactory() {
    // The static's initialiser runs once, so marking many rows installs the factory a single time.
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed)
}

} // namespace

void markList(QAbstractItemView* list) {
    installFactory();
    list->setProperty(listMark, true);
}

void markRow(QWidget* row) {
    installFactory();
    row->setProperty(rowMark, true);
}

} // namespace lullwick::AccessibleRows
