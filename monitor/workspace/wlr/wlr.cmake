# SPDX-License-Identifier: GPL-3.0-or-later
# The workspace's toplevel source on wlroots compositors, with sway's IPC where it runs.
lullwick_wayland_protocol(TARGET monitor
    XML ${CMAKE_CURRENT_LIST_DIR}/protocols/wlr-foreign-toplevel-management-unstable-v1.xml)

target_sources(monitor PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/SwayWindow.h
    ${CMAKE_CURRENT_LIST_DIR}/SwayWindow.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SwayWindowMatch.h
    ${CMAKE_CURRENT_LIST_DIR}/SwayWindowMatch.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SwayPairs.h
    ${CMAKE_CURRENT_LIST_DIR}/SwayPairs.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SwayIpc.h
    ${CMAKE_CURRENT_LIST_DIR}/SwayIpc.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WlrToplevelSource.h
    ${CMAKE_CURRENT_LIST_DIR}/WlrToplevelSource.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WlrWorkspaceBackend.h
    ${CMAKE_CURRENT_LIST_DIR}/WlrWorkspaceBackend.cpp
)
