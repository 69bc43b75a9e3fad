// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/settings/SettingsWindow.h"

#include "ui/settings/SettingsView.h"
#include "ui/system/WindowActivation.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QScreen>
#include <QVBoxLayout>

namespace lullwick {

// Builds the top-level window around one SettingsView, which receives the context by move, then
// adds the keyboard actions and a starting position. The view decides the size: the layout holds
// the window to its size hint. bringSettingsToFront works without any stored pointer, finding open
// windows among the application's top-level widgets.
SettingsWindow::SettingsWindow(SettingsContext context, std::function<void()> quit, QWidget* parent)
    : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("settingsWindow"));
    setWindowTitle(tr("Lullwick Settings"));
    setWindowIcon(QIcon(QStringLiteral(":/app.lullwick.Lullwick.svg")));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new SettingsView(std::move(context), this);
    layout->addWidget(view_);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    auto* quitAction = new QAction(tr("Quit Lullwick"), this);
    quitAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(quitAction, &QAction::triggered, this, [quit] {
        if (quit) {
            quit();
        }
    });
    // A shortcut only fires once its action is added to a widget; being the action's parent is not
    // enough.
    addAction(quitAction);
    auto* closeAction = new QAction(this);
    // Escape closes the window as it does a dialog; a popup open inside takes it first.
    closeAction->setShortcuts({QKeySequence::Close, QKeySequence(Qt::Key_Escape)});
    connect(closeAction, &QAction::triggered, this, &QWidget::close);
    addAction(closeAction);

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // For an available area of 1920 × 1040 at the origin, the centre (959, 519) less (310,
        // 220) puts the corner at (649, 299).
        move(area.center() -
             QPoint(SettingsView::contentWidth / 2, SettingsView::contentHeight / 2));
    }
}

void SettingsWindow::bringSettingsToFront() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // Hidden settings windows are passed over, so this never opens one.
        if (qobject_cast<SettingsWindow*>(window) != nullptr && window->isVisible()) {
            WindowActivation::bringToFront(window);
        }
    }
}

} // namespace lullwick
