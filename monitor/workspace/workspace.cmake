# SPDX-License-Identifier: GPL-3.0-or-later
target_sources(monitor PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/DesktopEntry.h
    ${CMAKE_CURRENT_LIST_DIR}/DesktopEntryCatalog.h
    ${CMAKE_CURRENT_LIST_DIR}/DesktopEntryCatalog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DesktopEntryCatalogWatcher.h
    ${CMAKE_CURRENT_LIST_DIR}/DesktopEntryCatalogWatcher.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AppIdentity.h
    ${CMAKE_CURRENT_LIST_DIR}/AppIdentity.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BusNameOwners.h
    ${CMAKE_CURRENT_LIST_DIR}/BusNameOwners.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ProcessExitWatch.h
    ${CMAKE_CURRENT_LIST_DIR}/ProcessExitWatch.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SandboxIdentity.h
    ${CMAKE_CURRENT_LIST_DIR}/SandboxIdentity.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WindowActions.h
    ${CMAKE_CURRENT_LIST_DIR}/InstanceWindow.h
    ${CMAKE_CURRENT_LIST_DIR}/WorkspaceInstance.h
    ${CMAKE_CURRENT_LIST_DIR}/WorkspaceInstance.cpp
    ${CMAKE_CURRENT_LIST_DIR}/InstanceModel.h
    ${CMAKE_CURRENT_LIST_DIR}/InstanceModel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ProcessReader.h
    ${CMAKE_CURRENT_LIST_DIR}/ProcessReader.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LocalDesktop.h
    ${CMAKE_CURRENT_LIST_DIR}/LocalDesktop.cpp
    ${CMAKE_CURRENT_LIST_DIR}/InMemoryRunningApplication.h
    ${CMAKE_CURRENT_LIST_DIR}/InMemoryRunningApplication.cpp
    ${CMAKE_CURRENT_LIST_DIR}/InMemoryWorkspace.h
    ${CMAKE_CURRENT_LIST_DIR}/InMemoryWorkspace.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LateWorkspace.h
    ${CMAKE_CURRENT_LIST_DIR}/LateWorkspace.cpp
)
target_sources(monitor PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/WorkspaceSight.h
    ${CMAKE_CURRENT_LIST_DIR}/toplevel/ToplevelWindow.h
    ${CMAKE_CURRENT_LIST_DIR}/toplevel/ToplevelSource.h
    ${CMAKE_CURRENT_LIST_DIR}/toplevel/ToplevelWorkspace.h
    ${CMAKE_CURRENT_LIST_DIR}/toplevel/ToplevelWorkspace.cpp
    ${CMAKE_CURRENT_LIST_DIR}/toplevel/InMemoryToplevelSource.h
    ${CMAKE_CURRENT_LIST_DIR}/toplevel/InMemoryToplevelSource.cpp
)
# The choice of workspace for the session, and the workspaces that see only part of it.
target_sources(monitor PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/SessionEnvironment.h
    ${CMAKE_CURRENT_LIST_DIR}/SessionEnvironment.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EmptyWorkspace.h
    ${CMAKE_CURRENT_LIST_DIR}/EmptyWorkspace.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PartialSightWorkspace.h
    ${CMAKE_CURRENT_LIST_DIR}/PartialSightWorkspace.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WorkspaceFactory.h
    ${CMAKE_CURRENT_LIST_DIR}/WorkspaceFactory.cpp
)
