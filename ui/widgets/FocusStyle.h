// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QAbstractScrollArea;

namespace lullwick::FocusStyle {

/// Frames `list` in the selection colour while it has the keyboard focus; the style's own
/// frame shows no focus, and an empty list has no current row to show it on.
void showFocusOn(QAbstractScrollArea* list);

} // namespace lullwick::FocusStyle
