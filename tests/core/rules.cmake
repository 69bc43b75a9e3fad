# SPDX-License-Identifier: GPL-3.0-or-later
# Tests of rules, planner, pause, update channel, stored values.
foreach(unit IN ITEMS
        AppRule OtherAppsRule AppRuleStoredForm OtherAppsRuleStoredForm ProtectedApps RuleEffect
        IdleClock IdlePlanner Pause UpdateChannel StoredPreference)
    add_unit_test(test_${unit} SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_${unit}.cpp LIBS core)
endforeach()
target_compile_definitions(test_UpdateChannel PRIVATE
    LULLWICK_UPDATE_HOST="${LULLWICK_UPDATE_HOST}")
