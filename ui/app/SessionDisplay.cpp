// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/app/SessionDisplay.h"

#include <QCoreApplication>
#include <QList>
#include <wayland-client.h>
#include <xcb/xcb.h>

namespace lullwick {

namespace {

// Remembers a probe's answer, so each display is connected to once.
class Answer {
public:
    // Storing the probe runs nothing; the display is contacted at the first call, so one that the
    // choice never needs is left alone.
    explicit Answer(std::function<bool()> probe) : probe_(std::move(probe)) {}
    bool operator()() {
        if (!answer_) {
            // An empty probe counts as "no display"; calling an empty std::function would throw.
            answer_ = probe_ && probe_();
        }
        return *answer_;
    }

private:
    std::function<bool()> probe_;
    // Empty means not asked yet. A "no" is kept like a "yes", so a failed connection is not tried
    // again.
    std::optional<bool> answer_;
};

bool isWaylandPlatform(const QByteArray& name) {
    // The prefix also takes in variants such as "wayland-egl".
    return name.startsWith("wayland");
}

bool isX11Platform(const QByteArray& name) {
    return name == "xcb" || name.startsWith("xcb:");
}

} // namespace

SessionDisplay::Probes SessionDisplay::connecting() {
    return Probes{
        [] {
            // A socket handed over by the compositor can be used only once: by Qt, not here.
            if (!qEnvironmentVariableIsEmpty("WAYLAND_SOCKET")) {
                return true;
            }
            // With a null name libwayland uses WAYLAND_DISPLAY, or "wayland-0" when that is unset.
            wl_display* display = wl_display_connect(nullptr);
            if (display == nullptr) {
                return false;
            }
            wl_display_disconnect(display);
            return true;
        },
        [] {
            // xcb would try ":0" without a name; a session without DISPLAY has no X server.
            if (qEnvironmentVariableIsEmpty("DISPLAY")) {
                return false;
            }
            // xcb_connect() returns an object even when it fails, so the outcome is read from its
            // error state and the object is released in both cases.
            xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
            const bool works = xcb_connection_has_error(connection) == 0;
            xcb_disconnect(connection);
            return works;
        },
    };
}

std::optional<QByteArray> SessionDisplay::platform(const SessionEnvironment& session,
                                                   const QByteArray& requested,
                                                   const Probes& probes) {
    Answer wayland(probes.wayland);
    Answer x11(probes.x11);
    // The first entry that works wins and is returned alone: "wayland; xcb" with only an X server
    // answering gives "xcb".
    for (const QByteArray& entry : requested.split(';')) {
        const QByteArray name = entry.trimmed();
        if (name.isEmpty()) {
            continue;
        }
        // A platform that is neither Wayland nor X11, such as "offscreen", is accepted without a
        // probe.
        if (isWaylandPlatform(name) ? wayland() : isX11Platform(name) ? x11() : true) {
            return name;
        }
    }
    // Reached when nothing was requested or no requested display answered; answers already
    // obtained above are reused.
    QList<QByteArray> usable;
    const auto add = [&](const char* name, Answer& works) {
        if (works()) {
            usable.push_back(name);
        }
    };
    // With both displays answering, a Wayland session gives "wayland;xcb" and another session
    // "xcb;wayland".
    if (session.isWayland()) {
        add("wayland", wayland);
        add("xcb", x11);
    } else {
        add("xcb", x11);
        add("wayland", wayland);
    }
    // Joining an empty list would give an empty name instead of telling the caller that nothing
    // answers.
    if (usable.isEmpty()) {
        return std::nullopt;
    }
    // Qt moves on to the next one should a platform plugin be missing.
    return usable.join(';');
}

QString SessionDisplay::noDisplayMessage(const SessionEnvironment& session) {
    if (session.waylandDisplay.isEmpty() && session.x11Display.isEmpty()) {
        return QCoreApplication::translate(
            "SessionDisplay",
            "Lullwick cannot start without a display: neither WAYLAND_DISPLAY nor DISPLAY is set.");
    }
    const QString wayland =
        session.waylandDisplay.isEmpty()
            ? QCoreApplication::translate("SessionDisplay", "WAYLAND_DISPLAY is not set")
            : QCoreApplication::translate("SessionDisplay",
                                          "no Wayland compositor answers on \"%1\"")
                  .arg(session.waylandDisplay);
    const QString x11 =
        session.x11Display.isEmpty()
            ? QCoreApplication::translate("SessionDisplay", "DISPLAY is not set")
            : QCoreApplication::translate("SessionDisplay", "no X server answers on \"%1\"")
                  .arg(session.x11Display);
    // Both parts go in with one arg() call, so a "%2" inside a display name is not taken for a
    // placeholder.
    return QCoreApplication::translate("SessionDisplay",
                                       "Lullwick cannot start without a display: %1, and %2.")
        .arg(wayland, x11);
}

} // namespace lullwick
