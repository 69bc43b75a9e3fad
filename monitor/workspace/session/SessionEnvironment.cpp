// SPDX-License-Identifier: GPL-3.0-or-later
#include "SessionEnvironment.h"

#include <QtGlobal>

namespace lullwick {

SessionEnvironment SessionEnvironment::fromProcess() {
    // Read one by one: a copy of the whole environment would cost the start more than these.
    SessionEnvironment session;
    session.waylandDisplay = qEnvironmentVariable("WAYLAND_DISPLAY");
    session.x11Display = qEnvironmentVariable("DISPLAY");
    session.sessionType = qEnvironmentVariable("XDG_SESSION_TYPE");
    session.currentDesktops =
        qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':', Qt::SkipEmptyParts);
    session.swaySocket = qEnvironmentVariable("SWAYSOCK");
    return session;
}

bool SessionEnvironment::isWayland() const {
    if (sessionType.compare(QStringLiteral("wayland"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    if (sessionType.compare(QStringLiteral("x11"), Qt::CaseInsensitive) == 0) {
        return false;
    }
    return !waylandDisplay.isEmpty();
}

bool SessionEnvironment::isDesktop(const QString& name) const {
    return currentDesktops.contains(name, Qt::CaseInsensitive);
}

} // namespace lullwick
