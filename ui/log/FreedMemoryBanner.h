// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFrame>
#include <QLocale>
#include <QTimeZone>
// moc cannot parse the C++20 library headers the core pulls in, and needs none of them.
#ifndef Q_MOC_RUN
#include "core/FreedMemory.h"
#endif

#include <functional>

class QLabel;
class QPushButton;

namespace lullwick {

/// The memory given back by quitting apps, in a rounded box above the log, with a button that
/// starts the count again once there is something counted.
class FreedMemoryBanner : public QFrame {
    Q_OBJECT
public:
    /// `reset` runs when the user presses "Reset…".
    FreedMemoryBanner(std::function<void()> reset, const QTimeZone& zone, const QLocale& locale,
                      QWidget* parent = nullptr);

    void display(const FreedMemory& freed);

    QString headline() const;
    QString detail() const;
    QPushButton* resetButton() const { return reset_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void()> onReset_;
    QTimeZone zone_;
    QLocale locale_;
    QLabel* headline_;
    QLabel* detail_;
    QPushButton* reset_;
};

} // namespace lullwick
