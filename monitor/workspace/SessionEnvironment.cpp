// SPDX-License-Identifier: GPL-3.0-or-later
#include "SessionEnvironment.h"

#include <QProcessEnvironment>

namespace lullwick {

// Copies the session's environment variables into plain values and answers questions from those
// values alone. The static reader fills the struct once; the two queries never go back to the
// environment, so a later change to it has no effect on them.
SessionEnvironment SessionEnvironment::fromProcess() {
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    SessionEnvironment session;
    session.waylandDisplay = environment.value(QStringLiteral("WAYLAND_DISPLAY"));
    session.x11Display = environment.value(QStringLiteral("DISPLAY"));
    session.sessionType = environment.value(QStringLiteral("XDG_SESSION_TYPE"));
    session.currentDesktops =
        environment.value(QStringLiteral("XDG_CURRENT_DESKTOP")).split(u':', Qt::SkipEmptyParts);
    session.swaySocket = environment.value(QStringLiteral("SWAYSOCK"));
    return session;
}

bool SessionEnvironment::isWayland() const {
    if (sessionType.compare(QStringLiteral("wayland"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    if (sessionType.compare(QStringLiteral("x11"), Qt::CaseInsensitive) == 0) {
        return false;
    }
    // Reached when the type is unset or something else: "tty" with a display of "wayland-0" counts
    // as Wayland.
    return !waylandDisplay.isEmpty();
}

bool SessionEnvironment::isDesktop(const QString& name) const {
    return currentDesktops.contains(name, Qt::CaseInsensitive);
}

} // namespace lullwick
