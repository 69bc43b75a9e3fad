# platform benchmarks
