# Benchmarks of the log.
