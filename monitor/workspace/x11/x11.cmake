# SPDX-License-Identifier: GPL-3.0-or-later
# The workspace over X11: xcb with the EWMH, ICCCM and X-Resource helpers.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LULLWICK_XCB REQUIRED IMPORTED_TARGET xcb xcb-ewmh xcb-icccm xcb-res)

target_sources(monitor PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/XcbReply.h
    ${CMAKE_CURRENT_LIST_DIR}/XcbRequest.h
    ${CMAKE_CURRENT_LIST_DIR}/X11WindowRecord.h
    ${CMAKE_CURRENT_LIST_DIR}/X11Workspace.h
    ${CMAKE_CURRENT_LIST_DIR}/X11Workspace.cpp
)
# Public: the workspace's header names xcb types, and tests hand it their own connection.
target_link_libraries(monitor PUBLIC PkgConfig::LULLWICK_XCB)
