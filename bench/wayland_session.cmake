# SPDX-License-Identifier: GPL-3.0-or-later
# Whole-program benchmarks on a private headless Wayland desktop (KWin and sway) with a tray of
# the tray tests' own: Lullwick against the floor, as session.cmake does on X11. Built only where
# both compositors and their harnesses are.
find_program(LULLWICK_BENCH_KWIN kwin_wayland)
find_program(LULLWICK_BENCH_SWAY sway)
if(TARGET tray_desktop AND TARGET lullwick_kwin_harness AND TARGET lullwick_sway_harness
   AND LULLWICK_BENCH_KWIN AND LULLWICK_BENCH_SWAY)
    find_package(Qt6 REQUIRED COMPONENTS Core DBus)
    set(sni ${PROJECT_SOURCE_DIR}/tests/sni)

    # The tray tests' StatusNotifierWatcher and host, in a process of its own.
    add_executable(lullwick-bench-tray-watcher ${CMAKE_CURRENT_LIST_DIR}/tray-watcher/main.cpp
        ${sni}/StatusNotifierHost.h ${sni}/StatusNotifierHost.cpp)
    target_include_directories(lullwick-bench-tray-watcher PRIVATE ${sni})
    target_link_libraries(lullwick-bench-tray-watcher PRIVATE Qt6::Core Qt6::DBus)
    set_target_properties(lullwick-bench-tray-watcher PROPERTIES AUTOMOC ON)

    add_executable(bench_wayland_session ${CMAKE_CURRENT_LIST_DIR}/bench_wayland_session.cpp
        ${CMAKE_CURRENT_LIST_DIR}/WaylandTrayDesktop.h
        ${CMAKE_CURRENT_LIST_DIR}/WaylandTrayDesktop.cpp
        ${sni}/PrivateSessionBus.h ${sni}/PrivateSessionBus.cpp)
    target_include_directories(bench_wayland_session PRIVATE ${sni})
    target_link_libraries(bench_wayland_session PRIVATE tray_desktop lullwick_kwin_harness
        lullwick_sway_harness Qt6::DBus benchmark::benchmark)
    target_compile_definitions(bench_wayland_session PRIVATE
        LULLWICK_BENCH_TRAY_WATCHER="$<TARGET_FILE:lullwick-bench-tray-watcher>")
    set_target_properties(bench_wayland_session PROPERTIES AUTOMOC OFF
        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    add_dependencies(bench_wayland_session lullwick-bench-tray-watcher lullwick-wayland-client)
endif()
