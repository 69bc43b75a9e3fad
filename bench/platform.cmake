# SPDX-License-Identifier: GPL-3.0-or-later
# Benchmarks of the process reader.
add_executable(bench_process_memory ${CMAKE_CURRENT_LIST_DIR}/bench_process_memory.cpp)
target_link_libraries(bench_process_memory PRIVATE monitor_testing benchmark::benchmark_main)
# Benchmarks of reading the installed apps.
add_executable(bench_catalog ${CMAKE_CURRENT_LIST_DIR}/bench_catalog.cpp)
target_link_libraries(bench_catalog PRIVATE monitor_testing benchmark::benchmark)
set_target_properties(bench_catalog PROPERTIES AUTOMOC OFF
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
# Benchmarks of the shared app-ID rules and the toplevel workspace's reads.
add_executable(bench_workspace_model ${CMAKE_CURRENT_LIST_DIR}/bench_workspace_model.cpp)
target_link_libraries(bench_workspace_model PRIVATE monitor_testing benchmark::benchmark)
# The cost of one look at the kernel's memory files, which every tick takes.
add_executable(bench_memory_pressure ${CMAKE_CURRENT_LIST_DIR}/bench_memory_pressure.cpp)
target_link_libraries(bench_memory_pressure PRIVATE monitor_testing benchmark::benchmark)
set_target_properties(bench_memory_pressure PROPERTIES AUTOMOC OFF
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
# One look for a command running in an app's terminals.
add_executable(bench_terminal_jobs ${CMAKE_CURRENT_LIST_DIR}/bench_terminal_jobs.cpp)
target_link_libraries(bench_terminal_jobs PRIVATE monitor_testing benchmark::benchmark)
set_target_properties(bench_terminal_jobs PROPERTIES AUTOMOC OFF
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
