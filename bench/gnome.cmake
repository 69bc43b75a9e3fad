# SPDX-License-Identifier: GPL-3.0-or-later
# The GNOME Shell extension's List with 200 windows, in a private headless GNOME Shell.
find_package(Qt6 REQUIRED COMPONENTS Core DBus)
add_executable(bench_gnome_shell ${CMAKE_CURRENT_LIST_DIR}/bench_gnome_shell.cpp)
target_link_libraries(bench_gnome_shell PRIVATE Qt6::Core Qt6::DBus benchmark::benchmark)
target_compile_definitions(bench_gnome_shell PRIVATE
    LULLWICK_BENCH_GNOME_RUN="${PROJECT_SOURCE_DIR}/tests/gnome/harness/run-in-gnome-shell"
    LULLWICK_BENCH_GNOME_EXTENSION="${LULLWICK_GNOME_EXTENSION}"
    LULLWICK_BENCH_MANY_WINDOWS="${CMAKE_CURRENT_LIST_DIR}/gnome/many-windows.js")
set_target_properties(bench_gnome_shell PROPERTIES AUTOMOC OFF
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
