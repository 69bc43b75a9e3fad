# SPDX-License-Identifier: GPL-3.0-or-later
# The installed apps: their desktop entries, the watch on their folders, their icons and launch.
target_sources(monitor PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/DesktopEntry.h
    ${CMAKE_CURRENT_LIST_DIR}/DesktopEntryCatalog.h
    ${CMAKE_CURRENT_LIST_DIR}/DesktopEntryCatalog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DesktopEntryCatalogCache.h
    ${CMAKE_CURRENT_LIST_DIR}/DesktopEntryCatalogCache.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DesktopEntryCatalogSnapshot.h
    ${CMAKE_CURRENT_LIST_DIR}/DesktopEntryCatalogWatcher.h
    ${CMAKE_CURRENT_LIST_DIR}/DesktopEntryCatalogWatcher.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LocalDesktop.h
    ${CMAKE_CURRENT_LIST_DIR}/LocalDesktop.cpp
)
