# SPDX-License-Identifier: GPL-3.0-or-later
# The stored settings: the store interface, values and the settings file.
target_sources(monitor PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/DefaultsStore.h
    ${CMAKE_CURRENT_LIST_DIR}/DefaultsStore.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StoredValue.h
    ${CMAKE_CURRENT_LIST_DIR}/StoredValue.cpp
    ${CMAKE_CURRENT_LIST_DIR}/IniText.h
    ${CMAKE_CURRENT_LIST_DIR}/IniText.cpp
    ${CMAKE_CURRENT_LIST_DIR}/IniDocument.h
    ${CMAKE_CURRENT_LIST_DIR}/IniDocument.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SettingsFile.h
    ${CMAKE_CURRENT_LIST_DIR}/SettingsFile.cpp
    ${CMAKE_CURRENT_LIST_DIR}/QSettingsDefaultsStore.h
    ${CMAKE_CURRENT_LIST_DIR}/QSettingsDefaultsStore.cpp
)
