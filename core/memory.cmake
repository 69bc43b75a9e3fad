# SPDX-License-Identifier: GPL-3.0-or-later
# The kernel's memory files as values, and when memory counts as short.
target_sources(core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/MemoryReading.h
    ${CMAKE_CURRENT_LIST_DIR}/MemoryTexts.h
    ${CMAKE_CURRENT_LIST_DIR}/MemoryTexts.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MemoryShortage.h
    ${CMAKE_CURRENT_LIST_DIR}/MemoryShortage.cpp
)
