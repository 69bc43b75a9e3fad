# Rules, planner, pause, update channel, stored values.
target_sources(core PRIVATE
)
