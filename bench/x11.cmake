# x11 benchmarks
