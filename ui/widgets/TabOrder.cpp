// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/TabOrder.h"

#include <QWidget>

namespace lullwick::TabOrder {

// Links the rows' controls into one chain, where each accepted control becomes the predecessor of
// the next, starting from the anchor.
void placeAfter(QWidget* anchor, const QList<QWidget*>& rows) {
    QWidget* previous = anchor;
    for (QWidget* row : rows) {
        for (QWidget* control : row->findChildren<QWidget*>()) {
            // The mask also admits StrongFocus and WheelFocus, which contain the TabFocus bit.
            if ((control->focusPolicy() & Qt::TabFocus) != 0 && control->focusProxy() == nullptr) {
                QWidget::setTabOrder(previous, control);
                previous = control;
            }
        }
    }
}

} // namespace lullwick::TabOrder
