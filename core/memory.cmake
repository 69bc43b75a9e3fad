# SPDX-License-Identifier: GPL-3.0-or-later
# The kernel's memory files as values.
target_sources(core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/MemoryReading.h
    ${CMAKE_CURRENT_LIST_DIR}/MemoryTexts.h
    ${CMAKE_CURRENT_LIST_DIR}/MemoryTexts.cpp
)
