// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <set>
#include <string>

namespace lullwick {

class AppLauncher;
class DefaultsStore;
class Notifier;
class RizuLogStore;
class Workspace;

/// Tells the user, through the desktop's notifications, of each app that Lullwick quit, once the
/// check found it gone, with a Reopen action where the app can be started again. Hides stay
/// quiet. Off while "notifiesQuits" holds false.
class QuitNotices : public QObject {
    Q_OBJECT
public:
    static constexpr const char* storageKey = "notifiesQuits";

    /// Every reference outlives the object; without `launcher` no notice offers Reopen.
    QuitNotices(RizuLogStore& log, DefaultsStore& defaults, const Workspace& workspace,
                Notifier& notifier, AppLauncher* launcher, QObject* parent = nullptr);

    /// The switch: on when absent.
    static bool isOn(const DefaultsStore& defaults);
    static void setOn(DefaultsStore& defaults, bool on);

private:
    void logChanged();
    void reopen(const QString& bundleIdentifier);

    RizuLogStore& log_;
    DefaultsStore& defaults_;
    const Workspace& workspace_;
    Notifier& notifier_;
    AppLauncher* launcher_;
    /// The quits already told of, and what the log held at start: never told (again).
    std::set<std::string> told_;
};

} // namespace lullwick
