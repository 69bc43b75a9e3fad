// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/PaletteFollower.h"

#include <QEvent>
#include <QWidget>

namespace lullwick {

PaletteFollower::PaletteFollower(QWidget* widget, std::function<void()> update)
    : QObject(widget), update_(std::move(update)) {
    widget->installEventFilter(this);
}

void PaletteFollower::follow(QWidget* widget, std::function<void()> update) {
    auto* follower = new PaletteFollower(widget, std::move(update));
    follower->update_();
}

bool PaletteFollower::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // An update that sets a palette itself changes the palette again; that one is its own.
    if (!updating_ && (type == QEvent::PaletteChange || type == QEvent::StyleChange)) {
        updating_ = true;
        update_();
        updating_ = false;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace lullwick
