// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QUrl>
#include <QVariantMap>
#include <functional>

namespace lullwick {

class AppLauncher;
class AppMonitor;
class DefaultsStore;
class LoginItemService;
class Preferences;
class RizuLogStore;
class SoftwareUpdater;
class Workspace;

/// The long-lived objects that the settings window and its tabs work on. All outlive the
/// window.
struct SettingsContext {
    DefaultsStore& defaults;
    Preferences& preferences;
    AppMonitor& monitor;
    RizuLogStore& log;
    SoftwareUpdater& updater;
    LoginItemService& loginItems;
    Workspace& workspace;
    /// The information values of the About tab.
    QVariantMap info;
    /// Opens an address in the user's browser.
    std::function<void(const QUrl&)> openUrl;
    /// Starts quit apps again from the Log; none: the Log offers no reopening.
    AppLauncher* launcher = nullptr;
};

} // namespace lullwick
