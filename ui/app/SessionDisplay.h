// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "monitor/workspace/session/SessionEnvironment.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

namespace lullwick {

/// Which of the session's displays Lullwick's own windows use. Qt aborts when the platform it
/// starts on has no display, so the choice is made, and checked, before the application exists.
class SessionDisplay {
public:
    /// Whether a display answers; each is asked at most once.
    struct Probes {
        std::function<bool()> wayland;
        std::function<bool()> x11;
    };

    /// Connects to the session's Wayland compositor and X server and hangs up at once.
    static Probes connecting();

    /// The Qt platform (the value of `-platform`, possibly a ';' list for Qt to try in order):
    /// the user's own `requested` one (QT_QPA_PLATFORM) when its display answers; otherwise the
    /// session's native one (Wayland on a Wayland session, X11 elsewhere), then the other. None
    /// when no display answers.
    static std::optional<QByteArray> platform(const SessionEnvironment& session,
                                              const QByteArray& requested, const Probes& probes);

    /// The one line that says why Lullwick cannot start.
    static QString noDisplayMessage(const SessionEnvironment& session);
};

} // namespace lullwick
