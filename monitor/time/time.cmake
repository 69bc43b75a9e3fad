# SPDX-License-Identifier: GPL-3.0-or-later
# Time: the clock, the scheduler of the engine's timers, the user's calendar and time zone.
target_sources(monitor PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/Clock.h
    ${CMAKE_CURRENT_LIST_DIR}/SystemClock.h
    ${CMAKE_CURRENT_LIST_DIR}/SystemClock.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Scheduler.h
    ${CMAKE_CURRENT_LIST_DIR}/QtScheduler.h
    ${CMAKE_CURRENT_LIST_DIR}/QtScheduler.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SystemCalendar.h
    ${CMAKE_CURRENT_LIST_DIR}/SystemCalendar.cpp
)
