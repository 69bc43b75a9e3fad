# SPDX-License-Identifier: GPL-3.0-or-later
# The tray item and its menu.
target_sources(ui PRIVATE
    menu/MenuBarImage.cpp
    menu/MenuBarImage.h
    menu/MenuContent.cpp
    menu/MenuContent.h
)

# The tray item's pictures, drawn from their SVG files at build time at the sizes trays ask
# for: showing the icon at start then needs no SVG renderer.
add_executable(lullwick-menubar-renditions menu/renditions/main.cpp)
target_link_libraries(lullwick-menubar-renditions PRIVATE Qt6::Gui Qt6::Svg)
set_target_properties(lullwick-menubar-renditions PROPERTIES AUTOMOC OFF AUTORCC OFF)
set(LULLWICK_MENUBAR_SIZES 16 22 24 32 44 48 64 128)
set(renditions ${CMAKE_CURRENT_BINARY_DIR}/menubar)
set(renditionSources)
set(renditionFiles)
set(renditionList "")
foreach(image IN ITEMS MenuBarIcon MenuBarIconOff MenuBarIconPaused MenuBarIconUpdate)
    list(APPEND renditionSources ${PROJECT_SOURCE_DIR}/resources/${image}.svg)
    foreach(size IN LISTS LULLWICK_MENUBAR_SIZES)
        list(APPEND renditionFiles ${renditions}/${image}-${size}.argb32)
        string(APPEND renditionList "        <file>${image}-${size}.argb32</file>\n")
    endforeach()
endforeach()
file(CONFIGURE OUTPUT ${renditions}/menubar.qrc CONTENT
     "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n    <qresource prefix=\"/menubar\">\n${renditionList}    </qresource>\n</RCC>\n")
string(REPLACE ";" "," renditionSizes "${LULLWICK_MENUBAR_SIZES}")
add_custom_command(OUTPUT ${renditionFiles}
                   COMMAND lullwick-menubar-renditions ${renditions} ${renditionSizes}
                           ${renditionSources}
                   DEPENDS lullwick-menubar-renditions ${renditionSources}
                   COMMENT "Drawing the tray item's pictures")
# Kept as drawn: the icon is shown at every start, and unpacking its pictures cost more than
# reading them from the program's pages.
add_custom_command(OUTPUT ${renditions}/menubar_rcc.cpp
                   COMMAND Qt6::rcc --name lullwick_menubar --no-compress
                           --output ${renditions}/menubar_rcc.cpp
                           ${renditions}/menubar.qrc
                   DEPENDS ${renditionFiles} ${renditions}/menubar.qrc)
set_source_files_properties(${renditions}/menubar_rcc.cpp PROPERTIES SKIP_AUTOGEN ON)
target_sources(ui PRIVATE ${renditions}/menubar_rcc.cpp)
set_source_files_properties(menu/MenuBarImage.cpp PROPERTIES
                            COMPILE_DEFINITIONS "LULLWICK_MENUBAR_SIZES=${renditionSizes}")
