// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/app/SettingsContext.h"

#include <QWidget>

namespace lullwick {

class SettingsView;

/// The program's one window, holding the settings view at its fixed size.
class SettingsWindow : public QWidget {
    Q_OBJECT
public:
    /// `quit` ends the program (the window's Quit shortcut).
    SettingsWindow(SettingsContext context, std::function<void()> quit, QWidget* parent = nullptr);

    SettingsView& view() const { return *view_; }

    /// Activates every open settings window and puts it in front of other programs' windows.
    static void bringSettingsToFront();

private:
    SettingsView* view_;
};

} // namespace lullwick
