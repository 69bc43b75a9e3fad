# SPDX-License-Identifier: GPL-3.0-or-later
# Benchmarks of rules and planner.
add_executable(bench_planner ${CMAKE_CURRENT_LIST_DIR}/bench_planner.cpp)
target_link_libraries(bench_planner PRIVATE core benchmark::benchmark_main)
# No moc here; its autogen folder would sit among the benchmark binaries.
set_target_properties(bench_planner PROPERTIES AUTOMOC OFF
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
