// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/settings/SettingsTab.h"

#include "ui/settings/SvgImage.h"

#include <QCoreApplication>
#include <QFile>
#include <QPixmap>

namespace lullwick::SettingsTabs {

// Maps each settings tab to its stored name, translated label and icon, as free functions that
// share no state. The stored names are matched exactly on the way back, since fromRawValue
// compares against rawValue, so changing a string here makes selections saved under the old one
// unknown. Icons come from the desktop theme first and otherwise from a bundled SVG recoloured to
// the given text colour.
QString rawValue(SettingsTab tab) {
    switch (tab) {
    case SettingsTab::apps:
        return QStringLiteral("apps");
    case SettingsTab::running:
        return QStringLiteral("running");
    case SettingsTab::log:
        return QStringLiteral("log");
    case SettingsTab::general:
        return QStringLiteral("general");
    case SettingsTab::about:
        return QStringLiteral("about");
    }
    return QStringLiteral("apps");
}

std::optional<SettingsTab> fromRawValue(const QString& raw) {
    // Searching through rawValue keeps one table for both directions: "log" yields
    // SettingsTab::log, while "Log" or an empty string matches nothing.
    for (SettingsTab tab : allCases) {
        if (rawValue(tab) == raw) {
            return tab;
        }
    }
    return std::nullopt;
}

// The translation context is spelled out because a free function has no tr() of its own.
QString label(SettingsTab tab) {
    switch (tab) {
    case SettingsTab::apps:
        return QCoreApplication::translate("SettingsTab", "Apps");
    case SettingsTab::running:
        return QCoreApplication::translate("SettingsTab", "Running");
    case SettingsTab::log:
        return QCoreApplication::translate("SettingsTab", "Log");
    case SettingsTab::general:
        return QCoreApplication::translate("SettingsTab", "General");
    case SettingsTab::about:
        return QCoreApplication::translate("SettingsTab", "About");
    }
    return {};
}

QIcon icon(SettingsTab tab, const QColor& colour) {
    struct Symbol {
        const char* themeName;
        const char* ownFile;
    };
    // The Apps pair is the starting value, so its case below only breaks.
    Symbol symbol{"view-app-grid", ":/icons/tab-apps.svg"};
    switch (tab) {
    case SettingsTab::apps:
        break;
    case SettingsTab::running:
        symbol = {"preferences-system-windows", ":/icons/tab-running.svg"};
        break;
    case SettingsTab::log:
        symbol = {"view-list-details", ":/icons/tab-log.svg"};
        break;
    case SettingsTab::general:
        symbol = {"preferences-system", ":/icons/tab-general.svg"};
        break;
    case SettingsTab::about:
        symbol = {"help-about", ":/icons/tab-about.svg"};
        break;
    }
    const QString themeName = QString::fromLatin1(symbol.themeName);
    if (QIcon::hasThemeIcon(themeName)) {
        return QIcon::fromTheme(themeName);
    }
    // The drawings are in one grey; it gives way to the colour of the text beside them.
    QFile file(QString::fromLatin1(symbol.ownFile));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QByteArray svg = file.readAll();
    // Works on the raw bytes before rendering, so the grey must appear in the drawing in exactly
    // this spelling. White text, for example, puts "#ffffff" in its place.
    svg.replace("#4a5260", colour.name(QColor::HexRgb).toLatin1());
    QIcon result;
    for (const int size : {16, 24, 32, 48}) {
        const QImage image = SvgImage::rendered(svg, size);
        // A size that fails to render is left out; if all four fail, the icon returned is null.
        if (!image.isNull()) {
            result.addPixmap(QPixmap::fromImage(image));
        }
    }
    return result;
}

} // namespace lullwick::SettingsTabs
