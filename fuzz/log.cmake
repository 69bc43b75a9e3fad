# SPDX-License-Identifier: GPL-3.0-or-later
# Fuzz target of the log decoder.
add_fuzz_target(fuzz_log ${CMAKE_CURRENT_LIST_DIR}/fuzz_log.cpp)
