# SPDX-License-Identifier: GPL-3.0-or-later
# Benchmarks of the wlroots toplevel source on a private headless sway (needs its harness).
if(TARGET lullwick_sway_harness)
    add_executable(bench_wlr_toplevel_source ${CMAKE_CURRENT_LIST_DIR}/bench_wlr_toplevel_source.cpp)
    target_link_libraries(bench_wlr_toplevel_source
        PRIVATE monitor_testing lullwick_sway_harness benchmark::benchmark)
    set_target_properties(bench_wlr_toplevel_source PROPERTIES AUTOMOC OFF
        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endif()
