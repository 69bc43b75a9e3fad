// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/app/SettingsContext.h"

#include <QTimer>
#include <QWidget>
#include <optional>

namespace lullwick {

class SettingsView;

/// The program's one window, holding the settings view. It opens at the size it was last
/// given, kept under "settingsWindowSize" as "WIDTHxHEIGHT", or at the view's default size.
class SettingsWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* sizeKey = "settingsWindowSize";

    /// `quit` ends the program (the window's Quit shortcut).
    SettingsWindow(SettingsContext context, std::function<void()> quit, QWidget* parent = nullptr);
    ~SettingsWindow() override;

    /// The size kept under `sizeKey`; none when absent or not a size.
    static std::optional<QSize> storedSize(const DefaultsStore& defaults);

    SettingsView& view() const { return *view_; }

    /// Activates every open settings window and puts it in front of other programs' windows.
    static void bringSettingsToFront();

signals:
    /// It was closed (not merely hidden or minimised).
    void closed();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void keepSize();

    DefaultsStore* defaults_;
    SettingsView* view_;
    QTimer saveSize_;
};

} // namespace lullwick
