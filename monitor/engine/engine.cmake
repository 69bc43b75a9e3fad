# SPDX-License-Identifier: GPL-3.0-or-later
# The engine: the monitor that tidies, the two stores, the running and installed apps.
target_sources(monitor PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/AppMonitor.h
    ${CMAKE_CURRENT_LIST_DIR}/AppMonitor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Preferences.h
    ${CMAKE_CURRENT_LIST_DIR}/Preferences.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RizuLogStore.h
    ${CMAKE_CURRENT_LIST_DIR}/RizuLogStore.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RunningApps.h
    ${CMAKE_CURRENT_LIST_DIR}/RunningApps.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RunningAppsList.h
    ${CMAKE_CURRENT_LIST_DIR}/RunningAppsList.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AppChooser.h
    ${CMAKE_CURRENT_LIST_DIR}/AppPicker.h
    ${CMAKE_CURRENT_LIST_DIR}/AppPicker.cpp
)
