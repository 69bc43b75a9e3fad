# SPDX-License-Identifier: GPL-3.0-or-later
# The sound server's streams: an app playing sound or recording is in use (libpulse).
find_package(PkgConfig REQUIRED)
pkg_check_modules(LULLWICK_PULSE REQUIRED IMPORTED_TARGET libpulse)
target_sources(monitor PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/AudioStream.h
    ${CMAKE_CURRENT_LIST_DIR}/AudioActivity.h
    ${CMAKE_CURRENT_LIST_DIR}/AudioActivity.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AudioUse.h
    ${CMAKE_CURRENT_LIST_DIR}/AudioUse.cpp
    ${CMAKE_CURRENT_LIST_DIR}/QtPulseMainloop.h
    ${CMAKE_CURRENT_LIST_DIR}/QtPulseMainloop.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PulseAudioActivity.h
    ${CMAKE_CURRENT_LIST_DIR}/PulseAudioActivity.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PulseServerPresence.h
    ${CMAKE_CURRENT_LIST_DIR}/PulseServerPresence.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PulseLibrary.cpp
)
# Only libpulse's headers: the library is opened when first used (PulseLibrary.cpp).
target_include_directories(monitor PRIVATE ${LULLWICK_PULSE_INCLUDE_DIRS})
target_compile_options(monitor PRIVATE ${LULLWICK_PULSE_CFLAGS_OTHER})
target_link_libraries(monitor PRIVATE ${CMAKE_DL_LIBS})
