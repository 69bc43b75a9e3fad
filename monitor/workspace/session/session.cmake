# SPDX-License-Identifier: GPL-3.0-or-later
# The session: its desktop and displays, and the workspaces that see only part of it.
target_sources(monitor PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/SessionEnvironment.h
    ${CMAKE_CURRENT_LIST_DIR}/SessionEnvironment.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WorkspaceBackend.h
    ${CMAKE_CURRENT_LIST_DIR}/EmptyWorkspace.h
    ${CMAKE_CURRENT_LIST_DIR}/EmptyWorkspace.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LateWorkspace.h
    ${CMAKE_CURRENT_LIST_DIR}/LateWorkspace.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PartialSightWorkspace.h
    ${CMAKE_CURRENT_LIST_DIR}/PartialSightWorkspace.cpp
)
