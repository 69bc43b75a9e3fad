# SPDX-License-Identifier: GPL-3.0-or-later
# Small widgets and text helpers shared by the tabs.
target_sources(ui PRIVATE
    widgets/AccessibleRows.cpp
    widgets/AccessibleRows.h
    widgets/ByteCountText.cpp
    widgets/ByteCountText.h
    widgets/CountedText.cpp
    widgets/CountedText.h
    widgets/ElidedLabel.cpp
    widgets/ElidedLabel.h
    widgets/EmptyContentPlaceholder.cpp
    widgets/EmptyContentPlaceholder.h
    widgets/FocusStyle.cpp
    widgets/FocusStyle.h
    widgets/MinuteField.cpp
    widgets/MinuteField.h
    widgets/OutlinedIndicatorStyle.cpp
    widgets/OutlinedIndicatorStyle.h
    widgets/PaletteFollower.cpp
    widgets/PaletteFollower.h
    widgets/SecondaryStyle.cpp
    widgets/SecondaryStyle.h
    widgets/SegmentedControl.cpp
    widgets/SegmentedControl.h
    widgets/TabOrder.cpp
    widgets/TabOrder.h
    widgets/WarningPlaceholder.cpp
    widgets/WarningPlaceholder.h
)
