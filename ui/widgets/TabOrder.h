// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>

class QWidget;

namespace lullwick::TabOrder {

/// Puts the controls of `rows` (each row's own order) right after `anchor` in the Tab order.
/// Rows made after the controls below them would otherwise be reached last.
void placeAfter(QWidget* anchor, const QList<QWidget*>& rows);

} // namespace lullwick::TabOrder
