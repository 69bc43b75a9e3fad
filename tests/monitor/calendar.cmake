# SPDX-License-Identifier: GPL-3.0-or-later
# Calendar tests.
add_unit_test(test_SystemCalendar SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_SystemCalendar.cpp
    LIBS monitor_testing)
