# SPDX-License-Identifier: GPL-3.0-or-later
# Log model and outcome checks.
target_sources(core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/FreedMemory.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RizuCheck.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RizuFailure.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RizuLog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RizuLogEntry.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RizuLogStoredForm.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RizuOutcome.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Uuid.cpp
)
