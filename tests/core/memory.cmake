# SPDX-License-Identifier: GPL-3.0-or-later
# Tests of the kernel's memory files read as values and of when memory counts as short.
foreach(unit IN ITEMS MemoryTexts MemoryShortage MemoryRelief)
    add_unit_test(test_${unit} SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_${unit}.cpp LIBS core)
endforeach()
