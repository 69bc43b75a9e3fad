// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <functional>

class QWidget;

namespace lullwick {

/// Reruns `update` whenever `widget`'s palette or style changes (a switch to a dark or a
/// high-contrast theme), so that colours worked out from the palette follow. `update` runs once
/// at once too. Owned by `widget`.
class PaletteFollower : public QObject {
    Q_OBJECT
public:
    static void follow(QWidget* widget, std::function<void()> update);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PaletteFollower(QWidget* widget, std::function<void()> update);

    std::function<void()> update_;
    bool updating_ = false;
};

} // namespace lullwick
