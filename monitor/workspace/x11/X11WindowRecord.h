// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "monitor/workspace/model/AppIdentity.h"

#include <QString>
#include <optional>
#include <xcb/xcb.h>

namespace lullwick {

/// What the X11 workspace knows of one top-level client window.
struct X11WindowRecord {
    /// The properties (and the owner) still to be read; identity is read once, with the first
    /// read, so the same window always yields the same app ID.
    enum Part : quint32 {
        Type = 1U << 0,
        State = 1U << 1,
        Protocols = 1U << 2,
        Transient = 1U << 3,
        Identity = 1U << 4, // WM_CLASS, the app-ID properties, WM_CLIENT_MACHINE, _NET_WM_PID
        Owner = 1U << 5,    // the X-Resource client PID
        // The names of the properties the window has, asked before its first read so that the
        // read asks only for those; most windows lack several of the properties read. Only
        // windows that come in a crowd ask: one that opens alone is read in one step.
        Names = 1U << 6,
        Everything = (1U << 7) - 1,
    };
    /// The properties read, each on its own, as `absent` counts them.
    enum Property : quint32 {
        TypeProperty = 1U << 0,
        StateProperty = 1U << 1,
        ProtocolsProperty = 1U << 2,
        TransientProperty = 1U << 3,
        ClassProperty = 1U << 4,
        MachineProperty = 1U << 5,
        GtkIdProperty = 1U << 6,
        KdeIdProperty = 1U << 7,
        PidProperty = 1U << 8,
        AllProperties = (1U << 9) - 1,
    };

    xcb_window_t window = XCB_NONE;
    /// The resource base of the client that made the window.
    quint32 client = 0;
    /// In `_NET_CLIENT_LIST` now.
    bool listed = false;
    /// Its first read has been applied; until then it belongs to no instance.
    bool known = false;
    /// Our event mask has been set on it.
    bool watched = false;
    /// In the queue of windows with something to read.
    bool queued = false;
    /// Among the windows whose change the model has yet to learn.
    bool modelQueued = false;
    quint32 pending = Everything;
    /// The properties it lacked when its names were read, not asked for; one it reports set
    /// is asked for again.
    quint32 absent = 0;
    /// The properties it reported set once its names were asked for, whose set the answer
    /// may predate.
    quint32 setSinceNames = 0;

    /// -1 when unknown or when its process ended. What named it and its app is read once and
    /// not kept: thousands of windows would hold it for nothing.
    qint32 processIdentifier = -1;

    bool normalType = true;
    bool skipTaskbar = false;
    bool hidden = false;
    bool supportsDelete = false;
    xcb_window_t transientFor = XCB_NONE;

    QString appId;
    std::optional<QString> displayName;
    AppIdentity::Strength strength = AppIdentity::Strength::raw;

    bool isRegular() const { return listed && normalType && !skipTaskbar; }
};

} // namespace lullwick
