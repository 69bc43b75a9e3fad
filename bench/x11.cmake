# Benchmarks of the X11 workspace on a private desktop (needs the test harness).
if(TARGET lullwick_x11_harness)
    add_executable(bench_x11_workspace ${CMAKE_CURRENT_LIST_DIR}/bench_x11_workspace.cpp)
    target_link_libraries(bench_x11_workspace
        PRIVATE monitor lullwick_x11_harness benchmark::benchmark)
    # No moc here; its autogen folder would sit among the benchmark binaries.
    set_target_properties(bench_x11_workspace PROPERTIES AUTOMOC OFF
        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endif()
