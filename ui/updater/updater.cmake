# SPDX-License-Identifier: GPL-3.0-or-later
# The appcast updater and its dialogs.
target_sources(ui PRIVATE
    updater/AppcastFeed.cpp
    updater/AppcastFeed.h
    updater/AppcastItem.h
    updater/AppcastUpdater.cpp
    updater/AppcastUpdater.h
    updater/MessageBoxUpdateDialogs.cpp
    updater/FeedReader.h
    updater/MessageBoxUpdateDialogs.h
    updater/ModuleFeedReader.cpp
    updater/ModuleFeedReader.h
    updater/SoftwareUpdater.cpp
    updater/SoftwareUpdater.h
    updater/UpdateDialogs.h
    updater/UpdaterDelegate.h
    updater/VersionComparison.cpp
    updater/VersionComparison.h
)
