# SPDX-License-Identifier: GPL-3.0-or-later
# Benchmarks of the log.
add_executable(bench_log ${CMAKE_CURRENT_LIST_DIR}/bench_log.cpp)
target_link_libraries(bench_log PRIVATE core benchmark::benchmark_main)
