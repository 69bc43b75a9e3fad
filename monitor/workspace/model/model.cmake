# SPDX-License-Identifier: GPL-3.0-or-later
# The platform-free model of the running apps: windows grouped into instances, their IDs.
target_sources(monitor PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/InstanceWindow.h
    ${CMAKE_CURRENT_LIST_DIR}/WorkspaceInstance.h
    ${CMAKE_CURRENT_LIST_DIR}/WorkspaceInstance.cpp
    ${CMAKE_CURRENT_LIST_DIR}/InstanceModel.h
    ${CMAKE_CURRENT_LIST_DIR}/InstanceModel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AppIdentity.h
    ${CMAKE_CURRENT_LIST_DIR}/AppIdentity.cpp
)
