// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

namespace lullwick {

/// Brings a top-level window in front of every other program's windows.
namespace WindowActivation {

/// Raises and activates `window`; under X11 also asks the window manager to activate it as a
/// direct request of the user, which focus-stealing prevention lets through. Does nothing more
/// on other platforms.
void bringToFront(QWidget* window);

} // namespace WindowActivation

} // namespace lullwick
