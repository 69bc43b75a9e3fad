# SPDX-License-Identifier: GPL-3.0-or-later
# The Apps tab: per-app rules and the rule for other apps.
target_sources(ui PRIVATE
    apps/FileDialogAppChooser.cpp
    apps/FileDialogAppChooser.h
    apps/InstalledAppChooser.cpp
    apps/InstalledAppChooser.h
    apps/InstalledAppsDialog.cpp
    apps/InstalledAppsDialog.h
    apps/OtherAppsRow.cpp
    apps/OtherAppsRow.h
    apps/RuleDrafts.cpp
    apps/RuleDrafts.h
    apps/RuleRow.cpp
    apps/RuleRow.h
    apps/RulesText.cpp
    apps/RulesText.h
    apps/RulesView.cpp
    apps/RulesView.h
)
