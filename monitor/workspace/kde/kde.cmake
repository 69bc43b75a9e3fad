# SPDX-License-Identifier: GPL-3.0-or-later
# KDE Plasma's window list over KWin's org_kde_plasma_window_management, client code generated
# from the XML that plasma-wayland-protocols installs.
find_package(PlasmaWaylandProtocols 1.6 REQUIRED)
lullwick_wayland_protocol(TARGET monitor
    XML ${PLASMA_WAYLAND_PROTOCOLS_DIR}/plasma-window-management.xml)

target_sources(monitor PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/KdeToplevelSource.h
    ${CMAKE_CURRENT_LIST_DIR}/KdeToplevelSource.cpp
    ${CMAKE_CURRENT_LIST_DIR}/KdeBackend.h
    ${CMAKE_CURRENT_LIST_DIR}/KdeBackend.cpp
)
