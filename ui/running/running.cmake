# SPDX-License-Identifier: GPL-3.0-or-later
# The Running tab: running apps without a rule.
target_sources(ui PRIVATE
    running/RunningText.cpp
    running/RunningText.h
    running/UnruledAppRow.cpp
    running/UnruledAppRow.h
    running/UnruledAppsList.cpp
    running/UnruledAppsList.h
    running/UnruledAppsModel.cpp
    running/UnruledAppsModel.h
    running/UnruledAppsView.cpp
    running/UnruledAppsView.h
)
