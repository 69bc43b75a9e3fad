# SPDX-License-Identifier: GPL-3.0-or-later
# The settings window and its tab bar.
target_sources(ui PRIVATE
    settings/SettingsTab.cpp
    settings/SettingsTab.h
    settings/SettingsView.cpp
    settings/SettingsView.h
    settings/SettingsWindow.cpp
    settings/SettingsWindow.h
    settings/SvgImage.cpp
    settings/SvgImage.h
    settings/TabPages.cpp
    settings/TabPages.h
    settings/TabSymbols.cpp
    settings/TabSymbols.h
)
