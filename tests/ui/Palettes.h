// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPalette>
#include <QString>

// The palettes the widgets are checked and shown in: the style's light one, a dark one like
// Breeze Dark and Adwaita dark, and a high-contrast one (white on black, yellow selection).
inline QPalette namedPalette(const QString& name, const QPalette& light) {
    // The names are compared exactly, so "Dark" would not match and would give the light palette.
    if (name == QStringLiteral("dark")) {
        QPalette p;
        const QColor window(0x2a, 0x2e, 0x32), base(0x1b, 0x1e, 0x20), text(0xfc, 0xfc, 0xfc);
        const QColor button(0x31, 0x36, 0x3b), highlight(0x3d, 0xae, 0xe9);
        // Without a colour group, setColor sets the role for the active, inactive and disabled
        // groups at once. The disabled greys therefore have to come after these calls, or they
        // would be overwritten.
        p.setColor(QPalette::Window, window);
        p.setColor(QPalette::WindowText, text);
        p.setColor(QPalette::Base, base);
        // Alternate rows take the window colour, which is a little lighter than the base, so
        // striped lists stay readable as stripes.
        p.setColor(QPalette::AlternateBase, window);
        p.setColor(QPalette::Text, text);
        p.setColor(QPalette::Button, button);
        p.setColor(QPalette::ButtonText, text);
        p.setColor(QPalette::Highlight, highlight);
        p.setColor(QPalette::HighlightedText, QColor(0xfc, 0xfc, 0xfc));
        p.setColor(QPalette::ToolTipBase, window);
        p.setColor(QPalette::ToolTipText, text);
        p.setColor(QPalette::PlaceholderText, QColor(0x80, 0x80, 0x80));
        // The bevel shades are ordered around the button colour 31363b: Light and Midlight are
        // brighter than it, while Mid, Dark and Shadow get steadily darker.
        p.setColor(QPalette::Light, QColor(0x40, 0x46, 0x4c));
        p.setColor(QPalette::Midlight, QColor(0x36, 0x3b, 0x40));
        p.setColor(QPalette::Mid, QColor(0x23, 0x26, 0x29));
        p.setColor(QPalette::Dark, QColor(0x18, 0x1a, 0x1c));
        p.setColor(QPalette::Shadow, QColor(0x0d, 0x0e, 0x0f));
        p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x6e, 0x71, 0x75));
        p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x6e, 0x71, 0x75));
        p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x6e, 0x71, 0x75));
        return p;
    }
    if (name == QStringLiteral("contrast")) {
        QPalette p;
        const QColor black(Qt::black), white(Qt::white), yellow(0xff, 0xff, 0x00);
        // Surfaces and the dark bevel shades become black here, and text and the light bevel
        // shades white in the next loop. An edge drawn with Light thus still stands out where
        // neighbouring surfaces are all black.
        for (const auto role :
             {QPalette::Window, QPalette::Base, QPalette::AlternateBase, QPalette::Button,
              QPalette::ToolTipBase, QPalette::Mid, QPalette::Dark, QPalette::Shadow}) {
            p.setColor(role, black);
        }
        for (const auto role :
             {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::ToolTipText,
              QPalette::Light, QPalette::Midlight, QPalette::BrightText}) {
            p.setColor(role, white);
        }
        p.setColor(QPalette::Highlight, yellow);
        // The selection is bright yellow, so its text has to be black; the white used elsewhere
        // would hardly show on it.
        p.setColor(QPalette::HighlightedText, black);
        p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0xa0, 0xa0, 0xa0));
        p.setColor(QPalette::Disabled, QPalette::Text, QColor(0xa0, 0xa0, 0xa0));
        p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0xa0, 0xa0, 0xa0));
        return p;
    }
    // Reached by "light" and by every name not matched above, so a misspelt name gives the light
    // palette and no error.
    return light;
}
