# SPDX-License-Identifier: GPL-3.0-or-later
# `make package`: a Debian package of what `make install` puts in place, under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lullwick)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The Lullwick project <packages@lullwick.app>")
set(CPACK_PACKAGE_VENDOR "The Lullwick project")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "hides or quits the apps you have not used for a while")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://${LULLWICK_UPDATE_HOST}/")
# The summary above is the synopsis; this is the long description under it (CPack indents it).
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Lullwick is a tray utility that notices which of your open apps you have not\n"
    "used for a while and tidies them away: after the minutes you choose it hides\n"
    "an app, or asks it to quit the way its close button would. Every action is\n"
    "logged and checked, and the memory that quitting gave back is totalled.")
# The libraries the program links decide the dependencies, as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The sound server's client library is opened when first used, and Qt's SVG plugins draw the
# symbols and the window icon, so dpkg-shlibdeps can see neither. The plugins came with
# libqt6svg6 up to Debian 12 and have a package of their own since Debian 13: the package that
# holds them here is named.
set(svg_packages)
foreach(plugin imageformats/libqsvg.so iconengines/libqsvgicon.so)
    execute_process(COMMAND dpkg-query -S ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_PLUGINS}/${plugin}
                    OUTPUT_VARIABLE owner RESULT_VARIABLE found ERROR_QUIET)
    if(found EQUAL 0 AND owner MATCHES "^([^:, ]+)")
        list(APPEND svg_packages ${CMAKE_MATCH_1})
    endif()
endforeach()
list(APPEND svg_packages libqt6svg6)
list(REMOVE_DUPLICATES svg_packages)
list(JOIN svg_packages ", " svg_packages)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libpulse0, ${svg_packages}")
# Qt's own translations of its dialogs, for the languages Lullwick speaks.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)

# Debian asks for the copyright and a changelog in the package's documentation folder.
include(GNUInstallDirs)
set(LULLWICK_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/lullwick)
configure_file(${PROJECT_SOURCE_DIR}/packaging/copyright ${CMAKE_BINARY_DIR}/packaging/copyright
               COPYONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${CMAKE_BINARY_DIR}/packaging/changelog
               @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/changelog.gz
                   COMMAND gzip -9nc changelog > changelog.gz
                   DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog
                   WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/packaging)
add_custom_target(package_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/packaging/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.gz
        DESTINATION ${LULLWICK_DOC_DIR})
include(CPack)
