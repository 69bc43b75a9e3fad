# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the desktop entry with `Exec` naming the installed program by its full path: KWin
# permits its window list only to the program a desktop file names that way. Run at install
# time, so a `--prefix` given then counts. Expects LULLWICK_DESKTOP_SOURCE, LULLWICK_DESKTOP_BUILT,
# LULLWICK_BINDIR and LULLWICK_APPLICATIONS_DIR.
if(IS_ABSOLUTE "${LULLWICK_BINDIR}")
    set(program "${LULLWICK_BINDIR}/lullwick")
else()
    set(program "${CMAKE_INSTALL_PREFIX}/${LULLWICK_BINDIR}/lullwick")
endif()
if(program MATCHES "[ \t\"'\\\\$`]")
    # A path the desktop-entry rules would need quoted; KWin compares it unquoted.
    message(FATAL_ERROR "The program path must not need quoting in a desktop file: ${program}")
endif()
file(READ "${LULLWICK_DESKTOP_SOURCE}" entry)
string(REGEX REPLACE "\nExec=[^\n]*" "\nExec=${program}" entry "${entry}")
get_filename_component(dir "${LULLWICK_DESKTOP_BUILT}" DIRECTORY)
file(MAKE_DIRECTORY "${dir}")
file(WRITE "${LULLWICK_DESKTOP_BUILT}" "${entry}")
if(IS_ABSOLUTE "${LULLWICK_APPLICATIONS_DIR}")
    set(destination "${LULLWICK_APPLICATIONS_DIR}")
else()
    set(destination "${CMAKE_INSTALL_PREFIX}/${LULLWICK_APPLICATIONS_DIR}")
endif()
file(INSTALL "${LULLWICK_DESKTOP_BUILT}" DESTINATION "${destination}")
