# SPDX-License-Identifier: GPL-3.0-or-later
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
    Preferences.h
    Preferences.cpp
    RizuLogStore.h
    RizuLogStore.cpp
    AppMonitor.h
    AppMonitor.cpp
    AppChooser.h
    AppPicker.h
    AppPicker.cpp
    RunningApps.h
    RunningApps.cpp
    RunningAppsList.h
    RunningAppsList.cpp
)
