# Rules, planner, pause, update channel, stored values.
target_sources(core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/AppRule.cpp
)
