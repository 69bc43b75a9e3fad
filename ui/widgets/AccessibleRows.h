// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QAbstractItemView;
class QWidget;

namespace lullwick {

/// A list whose rows are widgets with controls of their own shows a screen reader those rows,
/// each with its name and its controls, instead of the list's empty cells: the list is a list
/// of the rows that have their widget, and each row is a list item, selected as the list's
/// row is. A row's name is its widget's accessible name.
namespace AccessibleRows {

/// Called on the list before anything asks for its accessible interface.
void markList(QAbstractItemView* list);
/// Called on each row's widget before anything asks for its accessible interface.
void markRow(QWidget* row);

} // namespace AccessibleRows

} // namespace lullwick
