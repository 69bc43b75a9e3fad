# SPDX-License-Identifier: GPL-3.0-or-later
# The Log tab, the freed-memory banner and the notices of quit apps.
target_sources(ui PRIVATE
    log/FreedMemoryBanner.cpp
    log/FreedMemoryBanner.h
    log/LogModel.cpp
    log/LogModel.h
    log/LogRow.cpp
    log/LogRow.h
    log/LogText.cpp
    log/LogText.h
    log/LogView.cpp
    log/LogView.h
    log/QuitNotices.cpp
    log/QuitNotices.h
)
