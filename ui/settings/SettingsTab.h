// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QString>
#include <array>
#include <optional>

namespace lullwick {

/// The tabs of the settings window, in their order.
enum class SettingsTab { apps, running, log, general, about };

namespace SettingsTabs {

inline constexpr std::array<SettingsTab, 5> allCases{SettingsTab::apps, SettingsTab::running,
                                                     SettingsTab::log, SettingsTab::general,
                                                     SettingsTab::about};

/// The defaults key that holds the selected tab.
inline const QString storageKey = QStringLiteral("settingsTab");

/// "apps", "running", "log", "general" or "about".
QString rawValue(SettingsTab tab);
/// The tab whose raw value is `raw` exactly; none for anything else.
std::optional<SettingsTab> fromRawValue(const QString& raw);
/// The label of the tab bar.
QString label(SettingsTab tab);
/// The tab's symbol from the icon theme, or Lullwick's own drawing in `colour` (the tab
/// text's colour) where the theme has none.
QIcon icon(SettingsTab tab, const QColor& colour);

} // namespace SettingsTabs

} // namespace lullwick
