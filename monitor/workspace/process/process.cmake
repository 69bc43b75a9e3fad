# SPDX-License-Identifier: GPL-3.0-or-later
# Processes: what they are, the commands running in their terminals, when they end, their
# sandbox and the bus names they own.
target_sources(monitor PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ProcessReader.h
    ${CMAKE_CURRENT_LIST_DIR}/ProcessReader.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TerminalJobs.h
    ${CMAKE_CURRENT_LIST_DIR}/ProcTerminalJobs.h
    ${CMAKE_CURRENT_LIST_DIR}/ProcTerminalJobs.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ProcessExitWatch.h
    ${CMAKE_CURRENT_LIST_DIR}/ProcessExitWatch.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SandboxIdentity.h
    ${CMAKE_CURRENT_LIST_DIR}/SandboxIdentity.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BusNameOwners.h
    ${CMAKE_CURRENT_LIST_DIR}/BusNameOwners.cpp
)
