# SPDX-License-Identifier: GPL-3.0-or-later
# Benchmarks of KDE Plasma's window list on a headless KWin (needs the KWin test harness).
if(TARGET lullwick_kwin_harness)
    add_executable(bench_kde_toplevel_source ${CMAKE_CURRENT_LIST_DIR}/bench_kde_toplevel_source.cpp)
    target_link_libraries(bench_kde_toplevel_source
        PRIVATE monitor_testing lullwick_kwin_harness benchmark::benchmark)
    set_target_properties(bench_kde_toplevel_source PROPERTIES AUTOMOC OFF
        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endif()
