// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/app/LullwickBusService.h"

#include "monitor/engine/AppMonitor.h"
#include "monitor/engine/Preferences.h"
#include "monitor/time/Clock.h"
#include "monitor/workspace/Workspace.h"
#include "ui/app/LullwickApp.h"
#include "ui/menu/MenuContent.h"
#include "ui/system/BusNames.h"
#include "ui/system/CommandLine.h"

#include <QDBusMessage>

namespace lullwick {

// Turns D-Bus calls into calls on the app's long-lived objects and keeps no state of its own.
// Slots that take a word turn it into a typed value first. When that or a later condition fails,
// they answer through refuse and return before anything is changed. The app, clock, calendar and
// workspace are held by reference, so they must outlive this object.
LullwickBusService::LullwickBusService(LullwickApp& app, const Clock& clock,
                                       const Calendar& calendar, const Workspace& workspace,
                                       QObject* parent)
    : QObject(parent), app_(app), clock_(clock), calendar_(calendar), workspace_(workspace) {}

// With ExportAllSlots, a public slot added to the class becomes callable on the bus at once;
// refuse is a plain method and stays out.
bool LullwickBusService::registerOn(QDBusConnection bus) {
    return bus.registerObject(BusNames::path, BusNames::interface, this,
                              QDBusConnection::ExportAllSlots);
}

// A direct C++ call has no message to answer, so the error is sent only for a call from the bus.
// It does not end the slot: the caller must return by itself.
void LullwickBusService::refuse(const QString& error, const QString& message) {
    if (calledFromDBus()) {
        sendErrorReply(error, message);
    }
}

void LullwickBusService::ShowSettings(const QString& tab) {
    if (tab.isEmpty()) {
        app_.showSettings();
        return;
    }
    const std::optional<SettingsTab> chosen = SettingsTabs::fromRawValue(tab);
    if (!chosen) {
        refuse(BusNames::invalidArgs,
               tr("The tab is one of apps, running, log, general or about."));
        return;
    }
    app_.showSettings(chosen);
}

void LullwickBusService::SetEnabled(bool on) {
    Preferences& preferences = app_.preferences();
    // Checked before `on` is looked at, so switching off is refused too while the rules are
    // unreadable.
    if (preferences.hasUnreadableRules()) {
        refuse(BusNames::notAvailable, tr("Saved rules could not be read; tidying stays off."));
        return;
    }
    preferences.setEnabled(on);
}

void LullwickBusService::Pause(const QString& length) {
    // Inside this class `Pause` names the slot, so the type needs its namespace.
    const std::optional<lullwick::Pause::Length> chosen = CommandLine::pauseLengthFromWord(length);
    if (!chosen) {
        refuse(BusNames::invalidArgs, tr("The pause length is one of 15m, 1h, 3h or tomorrow."));
        return;
    }
    Preferences& preferences = app_.preferences();
    if (preferences.hasUnreadableRules()) {
        refuse(BusNames::notAvailable, tr("Saved rules could not be read."));
        return;
    }
    if (!preferences.isEnabled()) {
        refuse(BusNames::notAvailable, tr("Tidying is off; there is nothing to pause."));
        return;
    }
    // The end is counted from the present moment, so a second call replaces a running pause and
    // does not add to it.
    preferences.setPausedUntil(chosen->end(clock_.now(), calendar_));
}

void LullwickBusService::Resume() {
    app_.preferences().setPausedUntil(std::nullopt);
}

QString LullwickBusService::Status() {
    return MenuContent::statusLine(app_.preferences(), app_.monitor(), workspace_.sight());
}

// Qt D-Bus sends a non-const reference as an output argument: the reply carries the returned word
// first, then quitsSooner.
QString LullwickBusService::Memory(bool& quitsSooner) {
    quitsSooner = app_.preferences().quitsSoonerWhenMemoryIsShort();
    return QString::fromUtf8(MemoryShortage::rawValue(app_.monitor().memoryState()).data());
}

void LullwickBusService::SetQuitsSoonerWhenMemoryIsShort(bool on) {
    app_.preferences().setQuitsSoonerWhenMemoryIsShort(on);
}

} // namespace lullwick
