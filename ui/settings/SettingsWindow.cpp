// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/settings/SettingsWindow.h"

#include "monitor/defaults/DefaultsStore.h"
#include "ui/settings/SettingsView.h"
#include "ui/system/WindowActivation.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QScreen>
#include <QVBoxLayout>

namespace lullwick {

// Hosts the settings view in a top-level window and remembers the window's size between runs. The
// constructor restores the stored size, fits it to the primary screen and centres it. Later,
// resizeEvent starts a single-shot timer whose timeout calls keepSize, while hideEvent and the
// destructor write at once if that timer is still pending. The store behind defaults_ has to
// outlive the window, since even the destructor may write to it; its address is taken before the
// context is moved into the view.
SettingsWindow::SettingsWindow(SettingsContext context, std::function<void()> quit, QWidget* parent)
    : QWidget(parent, Qt::Window), defaults_(&context.defaults) {
    setObjectName(QStringLiteral("settingsWindow"));
    setWindowTitle(tr("Lullwick Settings"));
    setWindowIcon(QIcon(QStringLiteral(":/app.lullwick.Lullwick.svg")));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new SettingsView(std::move(context), this);
    layout->addWidget(view_);

    auto* quitAction = new QAction(tr("Quit Lullwick"), this);
    quitAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(quitAction, &QAction::triggered, this, [quit] {
        if (quit) {
            quit();
        }
    });
    addAction(quitAction);
    auto* closeAction = new QAction(this);
    // Escape closes the window as it does a dialog; a popup open inside takes it first.
    closeAction->setShortcuts({QKeySequence::Close, QKeySequence(Qt::Key_Escape)});
    connect(closeAction, &QAction::triggered, this, &QWidget::close);
    addAction(closeAction);

    QSize size = storedSize(*defaults_)
                     .value_or(QSize(SettingsView::contentWidth, SettingsView::contentHeight));
    // The minimum is applied last and so wins over the screen: 3000x2000 on a 1920x1040 area
    // becomes 1920x1040, unless the layout needs more.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // A size kept from a larger screen still fits this one.
        size = size.boundedTo(area.size()).expandedTo(minimumSizeHint());
        resize(size);
        move(area.center() - QPoint(size.width() / 2, size.height() / 2));
    } else {
        resize(size);
    }
    // Dragging an edge resizes many times a second; the size is kept once it rests.
    saveSize_.setSingleShot(true);
    saveSize_.setInterval(500);
    connect(&saveSize_, &QTimer::timeout, this, &SettingsWindow::keepSize);
}

std::optional<QSize> SettingsWindow::storedSize(const DefaultsStore& defaults) {
    const QVariant stored = defaults.object(QString::fromLatin1(sizeKey));
    if (stored.typeId() != QMetaType::QString) {
        return std::nullopt;
    }
    const QStringList parts = stored.toString().split(QLatin1Char('x'));
    if (parts.size() != 2) {
        return std::nullopt;
    }
    // The flags tell a failed conversion from a real zero: "900x" splits into two parts, but the
    // empty second one fails to read.
    bool widthRead = false;
    bool heightRead = false;
    const int width = parts[0].toInt(&widthRead);
    const int height = parts[1].toInt(&heightRead);
    // Anything but two plain sizes of sense is no size at all.
    if (!widthRead || !heightRead || width < 100 || height < 100 || width > 20000 ||
        height > 20000) {
        return std::nullopt;
    }
    return QSize(width, height);
}

void SettingsWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Sizes set before the window shows are not recorded, and a maximised or full-screen size does
    // not start the timer. Each start() begins the 500 ms anew, so resizes at 0, 100 and 200 ms
    // lead to one write at about 700 ms.
    if (isVisible() && !isMaximized() && !isFullScreen()) {
        saveSize_.start();
    }
}

void SettingsWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (saveSize_.isActive()) {
        saveSize_.stop();
        keepSize();
    }
}

void SettingsWindow::keepSize() {
    const QString value = QStringLiteral("%1x%2").arg(width()).arg(height());
    // An absent value reads as an empty string and so differs; an unchanged size causes no write.
    if (defaults_->object(QString::fromLatin1(sizeKey)).toString() != value) {
        defaults_->setObject(QString::fromLatin1(sizeKey), value);
    }
}

SettingsWindow::~SettingsWindow() {
    // A window closed by quitting still keeps the size it was last given.
    if (saveSize_.isActive()) {
        // QWidget's own destructor can no longer reach this class's hideEvent, so a pending size
        // has to be written here.
        keepSize();
    }
}

void SettingsWindow::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    // Qt hides the window only after this event, so listeners of closed() run while a size may
    // still be waiting for hideEvent.
    if (event->isAccepted()) {
        emit closed();
    }
}

void SettingsWindow::bringSettingsToFront() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (qobject_cast<SettingsWindow*>(window) != nullptr && window->isVisible()) {
            WindowActivation::bringToFront(window);
        }
    }
}

} // namespace lullwick
