# The engine: time, the two stores, the running and installed apps, the monitor.
target_sources(monitor PRIVATE
    Clock.h
    SystemClock.h
    SystemClock.cpp
    Scheduler.h
    QtScheduler.h
    QtScheduler.cpp
    VirtualClock.h
    VirtualScheduler.h
    VirtualScheduler.cpp
)
