# SPDX-License-Identifier: GPL-3.0-or-later
# What the session's XWayland says about its clients, so that a close request on Wayland never
# goes to one the compositor would kill. xcb comes with the X11 workspace.
target_sources(monitor PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/XwaylandClients.h
    ${CMAKE_CURRENT_LIST_DIR}/XcbXwaylandClients.h
    ${CMAKE_CURRENT_LIST_DIR}/XcbXwaylandClients.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LateXwaylandClients.h
    ${CMAKE_CURRENT_LIST_DIR}/LateXwaylandClients.cpp
)
