// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

namespace lullwick {

struct SettingsContext;

// The editors of the Apps, Running and Log tabs. Each call makes a new view with view state of
// its own; the window owns it through `parent`.

/// The Apps tab: the rules of single apps and the rule for other apps.
QWidget* makeRulesView(SettingsContext& context, QWidget* parent);
/// The Running tab: the running apps that have no rule yet.
QWidget* makeUnruledAppsView(SettingsContext& context, QWidget* parent);
/// The Log tab.
QWidget* makeLogView(SettingsContext& context, QWidget* parent);

} // namespace lullwick
