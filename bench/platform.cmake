# SPDX-License-Identifier: GPL-3.0-or-later
# Benchmarks of the process reader.
add_executable(bench_process_memory ${CMAKE_CURRENT_LIST_DIR}/bench_process_memory.cpp)
target_link_libraries(bench_process_memory PRIVATE monitor benchmark::benchmark_main)
