// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QString>

namespace lullwick {

class Calendar;
class Clock;
class LullwickApp;
class Workspace;

/// The `app.lullwick.Lullwick` interface of the Lullwick that runs: the menu's items for
/// scripts and keyboard shortcuts. Any program of the user's session may call it, so every
/// argument is checked; a request the menu would grey out is refused with an error.
class LullwickBusService : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "app.lullwick.Lullwick")
public:
    /// `clock` and `calendar` compute the end of a pause chosen now; `workspace` tells the
    /// status line how much of the session's apps are seen.
    LullwickBusService(LullwickApp& app, const Clock& clock, const Calendar& calendar,
                       const Workspace& workspace, QObject* parent = nullptr);

    /// Puts the object at its path on `bus`; false when the path is taken.
    bool registerOn(QDBusConnection bus);

public slots:
    /// Opens the settings window; on `tab` ("apps", "running", "log", "general", "about")
    /// when it is not empty.
    void ShowSettings(const QString& tab);
    /// Switches tidying on or off, as "Tidy Idle Apps" does.
    void SetEnabled(bool on);
    /// Pauses tidying for "15m", "1h", "3h" or "tomorrow".
    void Pause(const QString& length);
    /// Ends a pause, as "Resume Now" does; without a pause it changes nothing.
    void Resume();
    /// The status line of the menu.
    QString Status();
    /// What the latest look at memory said: "short", "enough" or "unknown"; and whether idle
    /// apps are quit sooner while it is short.
    QString Memory(bool& quitsSooner);
    /// Switches quitting idle apps sooner while memory is short on or off, as the General tab.
    void SetQuitsSoonerWhenMemoryIsShort(bool on);

private:
    void refuse(const QString& error, const QString& message);

    LullwickApp& app_;
    const Clock& clock_;
    const Calendar& calendar_;
    const Workspace& workspace_;
};

} // namespace lullwick
