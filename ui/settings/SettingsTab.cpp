#include "ui/settings/SettingsTab.h"

#include <QCoreApplication>

namespace lullwick::SettingsTabs {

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
    for (SettingsTab tab : allCases) {
        if (rawValue(tab) == raw) {
            return tab;
        }
    }
    return std::nullopt;
}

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

QIcon icon(SettingsTab tab) {
    struct Symbol {
        const char* themeName;
        const char* ownFile;
    };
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
    return QIcon::fromTheme(QString::fromLatin1(symbol.themeName),
                            QIcon(QString::fromLatin1(symbol.ownFile)));
}

} // namespace lullwick::SettingsTabs
