# Desktop services: single instance, login item, window activation.
target_sources(ui PRIVATE
    system/AppLauncher.h
    system/DesktopAppLauncher.h
    system/DesktopAppLauncher.cpp
    system/InMemoryAppLauncher.h
    system/DesktopExec.cpp
    system/DesktopExec.h
    system/InMemoryLoginItemService.cpp
    system/InMemoryLoginItemService.h
    system/LoginItemService.h
    system/SingleInstance.cpp
    system/SingleInstance.h
    system/WindowActivation.cpp
    system/WindowActivation.h
    system/XdgLoginItemService.cpp
    system/XdgLoginItemService.h
)
