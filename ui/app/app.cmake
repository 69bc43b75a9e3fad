# The program object that holds the menu, the settings window and the engine together.
target_sources(ui PRIVATE
    ${CMAKE_CURRENT_BINARY_DIR}/BuildInfo.cpp
    app/BuildInfo.h
    app/LullwickApp.cpp
    app/LullwickApp.h
    app/LullwickBusService.cpp
    app/LullwickBusService.h
    app/Resources.cpp
    app/Resources.h
    app/Translations.cpp
    app/Translations.h
    app/SettingsContext.h
)
