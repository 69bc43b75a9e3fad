# SPDX-License-Identifier: GPL-3.0-or-later
# The workspace over a compositor's list of toplevel windows, shared by the Wayland backends.
target_sources(monitor PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ToplevelWindow.h
    ${CMAKE_CURRENT_LIST_DIR}/ToplevelSource.h
    ${CMAKE_CURRENT_LIST_DIR}/ToplevelWorkspace.h
    ${CMAKE_CURRENT_LIST_DIR}/ToplevelWorkspace.cpp
)
