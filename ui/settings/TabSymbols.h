// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace lullwick {

/// The symbols of the Apps, Running and Log tabs, named by their symbol names
/// ("checkmark.circle.fill", "memorychip", …) and drawn from the program's own shapes so they
/// look the same under every icon theme.
namespace TabSymbols {

/// The symbol at `size` × `size` device-independent pixels in `colour`; an empty pixmap for
/// a name it does not know.
QPixmap pixmap(const QString& name, int size, const QColor& colour, qreal devicePixelRatio = 1);

/// The symbol as an icon in the palette's text colour.
QIcon icon(const QString& name, const QColor& colour);

/// An app's icon as `appIcon` names it (a theme name or a file path), falling back to the
/// generic application symbol.
QIcon appIcon(const QString& themeNameOrPath);

} // namespace TabSymbols

} // namespace lullwick
