// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QColor;
class QLabel;
class QPalette;

namespace lullwick {

/// The looks of supporting text.
namespace SecondaryStyle {

/// Dimmed text, for explanations beside the controls.
/// Works the colour of a label given `apply` out again, after its parent's palette was set.
void refresh(QLabel* label);
void apply(QLabel* label);
/// Dimmed and a little smaller, for notes under a control.
void applyCallout(QLabel* label);
/// The dimmed text colour on `inherited`, for text that changes between looks.
QColor colour(const QPalette& inherited);

} // namespace SecondaryStyle

} // namespace lullwick
