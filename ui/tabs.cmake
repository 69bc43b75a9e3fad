# The Apps, Running and Log tabs.
find_package(PkgConfig REQUIRED)
# Dates laid out by the user's locale from a skeleton.
pkg_check_modules(ICU REQUIRED IMPORTED_TARGET icu-uc icu-i18n)

target_sources(ui PRIVATE
    ElidedLabel.h
    ElidedLabel.cpp
    EmptyContentPlaceholder.h
    EmptyContentPlaceholder.cpp
    FileDialogAppChooser.h
    FileDialogAppChooser.cpp
    FreedMemoryBanner.h
    FreedMemoryBanner.cpp
    LogModel.h
    LogModel.cpp
    LogRow.h
    LogRow.cpp
    LogText.h
    LogText.cpp
    LogView.h
    LogView.cpp
    MinuteField.h
    MinuteField.cpp
    OtherAppsRow.h
    OtherAppsRow.cpp
    RuleDrafts.h
    RuleDrafts.cpp
    RuleRow.h
    RuleRow.cpp
    RulesText.h
    RulesText.cpp
    RulesView.h
    RulesView.cpp
    RunningText.h
    RunningText.cpp
    SegmentedControl.h
    SegmentedControl.cpp
    TabSymbols.h
    TabSymbols.cpp
    UnruledAppRow.h
    UnruledAppRow.cpp
    UnruledAppsView.h
    UnruledAppsView.cpp
)
target_link_libraries(ui PRIVATE PkgConfig::ICU)
