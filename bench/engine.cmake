# Benchmarks of the engine: one tick, one change of the log store through QSettings.
add_executable(bench_engine ${CMAKE_CURRENT_LIST_DIR}/bench_engine.cpp)
target_link_libraries(bench_engine PRIVATE monitor benchmark::benchmark_main)
# No moc here; its autogen folder would sit among the benchmark binaries.
set_target_properties(bench_engine PROPERTIES AUTOMOC OFF
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
