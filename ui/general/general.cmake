# SPDX-License-Identifier: GPL-3.0-or-later
# The General tab.
target_sources(ui PRIVATE
    general/GeneralView.cpp
    general/GeneralView.h
)
