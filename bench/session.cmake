# Whole-program benchmarks on a private desktop with a tray: Lullwick against the floor, a Qt 6
# tray program that does nothing else (needs the test harness).
if(TARGET lullwick_x11_harness)
    find_package(Qt6 REQUIRED COMPONENTS Widgets)
    add_executable(lullwick-tray-floor ${CMAKE_CURRENT_LIST_DIR}/floor/main.cpp)
    target_link_libraries(lullwick-tray-floor PRIVATE Qt6::Widgets)
    set_target_properties(lullwick-tray-floor PROPERTIES AUTOMOC OFF)

    # One process with many windows of distinct apps.
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(LULLWICK_BENCH_XCB REQUIRED IMPORTED_TARGET xcb)
    add_executable(lullwick-bench-crowd ${CMAKE_CURRENT_LIST_DIR}/crowd/main.cpp)
    target_link_libraries(lullwick-bench-crowd PRIVATE PkgConfig::LULLWICK_BENCH_XCB)

    add_library(tray_desktop STATIC ${CMAKE_CURRENT_LIST_DIR}/TrayDesktop.cpp)
    target_include_directories(tray_desktop PUBLIC ${CMAKE_CURRENT_LIST_DIR})
    target_link_libraries(tray_desktop PUBLIC bench_desktop)
    target_compile_definitions(tray_desktop PUBLIC
        LULLWICK_BINARY="$<TARGET_FILE:lullwick>"
        LULLWICK_TRAY_FLOOR="$<TARGET_FILE:lullwick-tray-floor>"
        LULLWICK_BENCH_CROWD="$<TARGET_FILE:lullwick-bench-crowd>")
    set_target_properties(tray_desktop PROPERTIES AUTOMOC OFF)
    add_dependencies(tray_desktop lullwick lullwick-tray-floor lullwick-bench-crowd)

    foreach(name IN ITEMS bench_startup bench_start bench_session)
        add_executable(${name} ${CMAKE_CURRENT_LIST_DIR}/${name}.cpp)
        target_link_libraries(${name} PRIVATE tray_desktop benchmark::benchmark)
        set_target_properties(${name} PROPERTIES AUTOMOC OFF
            RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    endforeach()
endif()
