// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/FocusStyle.h"

#include <QAbstractScrollArea>

namespace lullwick::FocusStyle {

void showFocusOn(QAbstractScrollArea* list) {
    // Only the focused state has a rule, so the style draws the frame as usual otherwise.
    list->setStyleSheet(QStringLiteral("%1:focus { border: 2px solid palette(highlight); }")
                            .arg(QString::fromLatin1(list->metaObject()->className())));
}

} // namespace lullwick::FocusStyle
