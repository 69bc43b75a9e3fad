# SPDX-License-Identifier: GPL-3.0-or-later
# Rules, planner, pause, update channel, stored values.
target_sources(core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/AppRule.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AppRuleStoredForm.cpp
    ${CMAKE_CURRENT_LIST_DIR}/IdleClock.cpp
    ${CMAKE_CURRENT_LIST_DIR}/IdlePlanner.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OtherAppsRule.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OtherAppsRuleStoredForm.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Pause.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ProtectedApps.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RuleEffect.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UpdateChannel.cpp
)
