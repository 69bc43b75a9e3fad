# Tests of the desktop entries, process facts, settings stores and the in-memory workspace.
foreach(unit IN ITEMS DesktopEntryCatalog DesktopEntryCatalogWatcher ProcessReader
        InMemoryWorkspace InMemoryDefaultsStore StoredValue QSettingsDefaultsStore IniText)
    add_unit_test(test_${unit} SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_${unit}.cpp
                  LIBS monitor Qt6::Test)
endforeach()
