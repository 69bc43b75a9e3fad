# SPDX-License-Identifier: GPL-3.0-or-later
# Tests of the log model and outcome checks.
foreach(unit IN ITEMS Uuid RizuOutcome RizuLog RizuLogStoredForm RizuCheck)
    add_unit_test(test_${unit} SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_${unit}.cpp LIBS core)
endforeach()
