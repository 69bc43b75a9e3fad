# SPDX-License-Identifier: GPL-3.0-or-later
# Benchmarks of the engine: one tick, one change of the log store through QSettings.
add_executable(bench_engine ${CMAKE_CURRENT_LIST_DIR}/bench_engine.cpp)
target_link_libraries(bench_engine PRIVATE monitor_testing benchmark::benchmark_main)
# No moc here; its autogen folder would sit among the benchmark binaries.
set_target_properties(bench_engine PROPERTIES AUTOMOC OFF
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})

# The same tick over the X11 workspace on a private desktop (needs the test harness).
if(TARGET lullwick_x11_harness)
    add_executable(bench_engine_x11 ${CMAKE_CURRENT_LIST_DIR}/bench_engine_x11.cpp)
    target_link_libraries(bench_engine_x11
        PRIVATE bench_desktop benchmark::benchmark)
    set_target_properties(bench_engine_x11 PROPERTIES AUTOMOC OFF
        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endif()
