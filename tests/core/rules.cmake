# Tests of rules, planner, pause, update channel, stored values.
