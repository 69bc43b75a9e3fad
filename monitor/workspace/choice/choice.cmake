# SPDX-License-Identifier: GPL-3.0-or-later
# The one place that picks the session's workspace from the backends.
target_sources(monitor PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/WorkspaceFactory.h
    ${CMAKE_CURRENT_LIST_DIR}/WorkspaceFactory.cpp
)
