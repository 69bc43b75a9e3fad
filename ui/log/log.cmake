# SPDX-License-Identifier: GPL-3.0-or-later
# The Log tab and the freed-memory banner.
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
)
