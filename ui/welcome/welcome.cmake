# SPDX-License-Identifier: GPL-3.0-or-later
# The first run's window.
target_sources(ui PRIVATE
    welcome/WelcomeWindow.cpp
    welcome/WelcomeWindow.h
)
