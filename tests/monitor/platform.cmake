# SPDX-License-Identifier: GPL-3.0-or-later
# Tests of the desktop entries, process facts, settings stores and the in-memory workspace.
foreach(unit IN ITEMS DesktopEntryCatalog DesktopEntryCatalogCache DesktopEntryCatalogWatcher
        ProcessReader ProcessExitWatch AppIdentity
        InMemoryWorkspace LateWorkspace InMemoryDefaultsStore StoredValue QSettingsDefaultsStore
        IniText)
    add_unit_test(test_${unit} SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_${unit}.cpp
                  LIBS monitor_testing Qt6::Test)
endforeach()

# The session-bus name owners, on a private bus with a process that owns names.
find_package(Qt6 REQUIRED COMPONENTS DBus)
add_executable(lullwick-bus-name-owner ${CMAKE_CURRENT_LIST_DIR}/bus/bus_name_owner.cpp)
target_link_libraries(lullwick-bus-name-owner PRIVATE Qt6::DBus)
add_unit_test(test_BusNameOwners SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_BusNameOwners.cpp
              LIBS monitor_testing lullwick_x11_harness Qt6::DBus TIMEOUT 60)
target_compile_definitions(test_BusNameOwners
    PRIVATE LULLWICK_BUS_NAME_OWNER="$<TARGET_FILE:lullwick-bus-name-owner>")
add_dependencies(test_BusNameOwners lullwick-bus-name-owner)

# The instance model, fed window records by the test; real processes for the pidfd end watch.
add_unit_test(test_InstanceModel SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_InstanceModel.cpp
              LIBS monitor_testing lullwick_x11_harness)

# The workspace over an in-memory window list; one case on a private session bus.
add_unit_test(test_ToplevelWorkspace SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_ToplevelWorkspace.cpp
              LIBS monitor_testing lullwick_x11_harness Qt6::DBus TIMEOUT 60)
target_compile_definitions(test_ToplevelWorkspace
    PRIVATE LULLWICK_BUS_NAME_OWNER="$<TARGET_FILE:lullwick-bus-name-owner>")
add_dependencies(test_ToplevelWorkspace lullwick-bus-name-owner)

# The kernel's memory figures, from fixture files and from /proc.
add_unit_test(test_KernelMemoryPressure
              SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_KernelMemoryPressure.cpp LIBS monitor_testing)

# The commands running in terminals, read from a folder laid out as /proc.
add_unit_test(test_ProcTerminalJobs SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_ProcTerminalJobs.cpp
              LIBS monitor_testing)
target_compile_definitions(test_ProcTerminalJobs
    PRIVATE LULLWICK_PROC_FIXTURE="${CMAKE_CURRENT_LIST_DIR}/fixtures/proc")
