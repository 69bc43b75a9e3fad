# SPDX-License-Identifier: GPL-3.0-or-later
# The user's calendar and time zone.
target_sources(monitor PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/SystemCalendar.h
    ${CMAKE_CURRENT_LIST_DIR}/SystemCalendar.cpp
)
