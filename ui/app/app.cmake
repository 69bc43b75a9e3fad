# SPDX-License-Identifier: GPL-3.0-or-later
# The program object that holds the menu, the settings window and the engine together.
target_sources(ui PRIVATE
    ${CMAKE_CURRENT_BINARY_DIR}/BuildInfo.cpp
    app/BuildInfo.h
    app/LateAudioActivity.cpp
    app/LateAudioActivity.h
    app/LullwickApp.cpp
    app/LullwickApp.h
    app/LullwickBusService.cpp
    app/LullwickBusService.h
    app/Resources.cpp
    app/Resources.h
    app/Translations.cpp
    app/Translations.h
    app/SettingsContext.h
    app/SessionDisplay.h
    app/SightText.h
    app/SightText.cpp
    app/SessionDisplay.cpp
    app/TrayHostWatcher.h
    app/TrayHostWatcher.cpp
)
# The display check connects to the compositor before Qt does.
target_link_libraries(ui PRIVATE PkgConfig::WAYLAND_CLIENT)
# The tray host is looked for on the session bus.
find_package(Qt6 REQUIRED COMPONENTS DBus)
target_link_libraries(ui PUBLIC Qt6::DBus)
