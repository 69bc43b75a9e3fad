# SPDX-License-Identifier: GPL-3.0-or-later
# Fuzz targets of the rule decoders.
add_fuzz_target(fuzz_rules ${CMAKE_CURRENT_LIST_DIR}/fuzz_rules.cpp)
add_fuzz_target(fuzz_other_apps ${CMAKE_CURRENT_LIST_DIR}/fuzz_other_apps.cpp)
