# SPDX-License-Identifier: GPL-3.0-or-later
# The workspace on GNOME Shell under Wayland: Lullwick's shell extension over the session bus.
find_package(Qt6 REQUIRED COMPONENTS DBus)

target_sources(monitor PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/GnomeShellToplevelSource.h
    ${CMAKE_CURRENT_LIST_DIR}/GnomeShellToplevelSource.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GnomeShellBackend.h
    ${CMAKE_CURRENT_LIST_DIR}/GnomeShellBackend.cpp
)
target_link_libraries(monitor PUBLIC Qt6::DBus)
