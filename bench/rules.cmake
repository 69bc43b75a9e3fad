# Benchmarks of rules and planner.
