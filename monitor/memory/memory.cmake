# SPDX-License-Identifier: GPL-3.0-or-later
# The system's memory figures: the kernel's pressure and available memory.
target_sources(monitor PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/MemoryPressureSource.h
    ${CMAKE_CURRENT_LIST_DIR}/MemoryPressureSource.cpp
    ${CMAKE_CURRENT_LIST_DIR}/KernelMemoryPressure.h
    ${CMAKE_CURRENT_LIST_DIR}/KernelMemoryPressure.cpp
)
