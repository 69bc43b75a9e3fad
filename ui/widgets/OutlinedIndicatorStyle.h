// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProxyStyle>

namespace lullwick {

/// Qt's Fusion style draws the box of a check box and the ring of a radio button a shade darker
/// than the window, which vanishes on a black window (a high-contrast palette). Where that
/// shade would hardly stand out, this draws the outline in the text colour instead. Other
/// styles are left as they are.
class OutlinedIndicatorStyle : public QProxyStyle {
    Q_OBJECT
public:
    /// Wraps the application's style when it is Fusion; does nothing otherwise.
    static void installOnApplication();

    explicit OutlinedIndicatorStyle(QStyle* base);

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;

    /// Whether Fusion's outline on `palette`'s window would hardly be seen.
    static bool needsOutline(const QPalette& palette);
};

} // namespace lullwick
