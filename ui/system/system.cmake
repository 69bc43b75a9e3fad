# SPDX-License-Identifier: GPL-3.0-or-later
# Desktop services: single instance, the command line and the session bus, login item, notifications, window activation.
target_sources(ui PRIVATE
    system/BusClient.cpp
    system/BusClient.h
    system/BusInstance.cpp
    system/BusInstance.h
    system/BusNames.h
    system/CommandLine.cpp
    system/CommandLine.h
    system/CommandLineTool.cpp
    system/CommandLineTool.h
    system/AppLauncher.h
    system/DesktopAppLauncher.h
    system/DesktopAppLauncher.cpp
    system/InMemoryAppLauncher.h
    system/DesktopExec.cpp
    system/DesktopExec.h
    system/DesktopNotifier.cpp
    system/DesktopNotifier.h
    system/FileDescriptor.h
    system/InMemoryLoginItemService.cpp
    system/InMemoryLoginItemService.h
    system/InMemoryNotifier.h
    system/LoginItemService.h
    system/Notifier.h
    system/SingleInstance.cpp
    system/SingleInstance.h
    system/WindowActivation.cpp
    system/WindowActivation.h
    system/XdgLoginItemService.cpp
    system/XdgLoginItemService.h
)
