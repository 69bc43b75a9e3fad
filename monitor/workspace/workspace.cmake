target_sources(monitor PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/DesktopEntry.h
    ${CMAKE_CURRENT_LIST_DIR}/DesktopEntryCatalog.h
    ${CMAKE_CURRENT_LIST_DIR}/DesktopEntryCatalog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DesktopEntryCatalogWatcher.h
    ${CMAKE_CURRENT_LIST_DIR}/DesktopEntryCatalogWatcher.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ProcessReader.h
    ${CMAKE_CURRENT_LIST_DIR}/ProcessReader.cpp
    ${CMAKE_CURRENT_LIST_DIR}/InMemoryRunningApplication.h
    ${CMAKE_CURRENT_LIST_DIR}/InMemoryRunningApplication.cpp
    ${CMAKE_CURRENT_LIST_DIR}/InMemoryWorkspace.h
    ${CMAKE_CURRENT_LIST_DIR}/InMemoryWorkspace.cpp
)
target_sources(monitor PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/WorkspaceSight.h
    ${CMAKE_CURRENT_LIST_DIR}/toplevel/ToplevelWindow.h
    ${CMAKE_CURRENT_LIST_DIR}/toplevel/ToplevelSource.h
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
