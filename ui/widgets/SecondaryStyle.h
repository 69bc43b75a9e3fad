// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QLabel;

namespace lullwick {

/// The looks of supporting text.
namespace SecondaryStyle {

/// Dimmed text, for explanations beside the controls.
void apply(QLabel* label);
/// Dimmed and a little smaller, for notes under a control.
void applyCallout(QLabel* label);

} // namespace SecondaryStyle

} // namespace lullwick
