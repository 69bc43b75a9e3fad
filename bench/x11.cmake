# SPDX-License-Identifier: GPL-3.0-or-later
# Benchmarks of the X11 workspace on a private desktop (needs the test harness).
if(TARGET lullwick_x11_harness)
    # The desktop of 50 fixture apps that the X11 benchmarks share.
    add_library(bench_desktop STATIC ${CMAKE_CURRENT_LIST_DIR}/BenchDesktop.cpp)
    target_include_directories(bench_desktop PUBLIC ${CMAKE_CURRENT_LIST_DIR})
    target_link_libraries(bench_desktop PUBLIC monitor_testing lullwick_x11_harness benchmark::benchmark)
    set_target_properties(bench_desktop PROPERTIES AUTOMOC OFF)

    add_executable(bench_x11_workspace ${CMAKE_CURRENT_LIST_DIR}/bench_x11_workspace.cpp)
    target_link_libraries(bench_x11_workspace
        PRIVATE bench_desktop benchmark::benchmark)
    # No moc here; its autogen folder would sit among the benchmark binaries.
    set_target_properties(bench_x11_workspace PROPERTIES AUTOMOC OFF
        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endif()
