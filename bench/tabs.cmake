# Benchmarks of the settings window's tabs on a tick, on Qt's offscreen platform.
add_executable(bench_tabs ${CMAKE_CURRENT_LIST_DIR}/bench_tabs.cpp)
target_include_directories(bench_tabs PRIVATE ${PROJECT_SOURCE_DIR}/tests/ui_tabs)
target_link_libraries(bench_tabs PRIVATE ui monitor_testing benchmark::benchmark)
set_target_properties(bench_tabs PROPERTIES AUTOMOC OFF
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
