# SPDX-License-Identifier: GPL-3.0-or-later
# The About tab.
target_sources(ui PRIVATE
    about/AboutView.cpp
    about/AboutView.h
)
