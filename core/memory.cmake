# SPDX-License-Identifier: GPL-3.0-or-later
# The kernel's memory files as values, when memory counts as short, and which idle apps a
# shortage quits first.
target_sources(core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/MemoryReading.h
    ${CMAKE_CURRENT_LIST_DIR}/MemoryTexts.h
    ${CMAKE_CURRENT_LIST_DIR}/MemoryTexts.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MemoryShortage.h
    ${CMAKE_CURRENT_LIST_DIR}/MemoryShortage.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MemoryRelief.h
    ${CMAKE_CURRENT_LIST_DIR}/MemoryRelief.cpp
)
