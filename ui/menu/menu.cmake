# SPDX-License-Identifier: GPL-3.0-or-later
# The tray item and its menu.
target_sources(ui PRIVATE
    menu/MenuBarImage.cpp
    menu/MenuBarImage.h
    menu/MenuContent.cpp
    menu/MenuContent.h
)
