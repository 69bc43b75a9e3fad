# SPDX-License-Identifier: GPL-3.0-or-later
# Reading files that other programs may have put in Lullwick's way.
target_sources(monitor PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/BoundedFile.h
    ${CMAKE_CURRENT_LIST_DIR}/BoundedFile.cpp
)
