# SPDX-License-Identifier: GPL-3.0-or-later
# The platform interface every backend implements.
target_sources(monitor PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/RunningApplication.h
    ${CMAKE_CURRENT_LIST_DIR}/WindowActions.h
    ${CMAKE_CURRENT_LIST_DIR}/WorkspaceSight.h
    ${CMAKE_CURRENT_LIST_DIR}/Workspace.h
    ${CMAKE_CURRENT_LIST_DIR}/Workspace.cpp
)
