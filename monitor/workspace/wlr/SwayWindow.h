// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>
#include <optional>

namespace lullwick {

/// One window as sway's IPC tree shows it.
struct SwayWindow {
    /// sway's container id, the handle of `[con_id=N]` commands.
    qint64 conId = 0;
    /// For an XWayland window its class, as sway's window list gives it.
    QString appId;
    QString title;
    /// -1 when the tree gives none.
    qint32 processIdentifier = -1;
    bool focused = false;
    /// Floating rather than tiled (in or below a workspace's floating nodes).
    bool floating = false;
    /// In the scratchpad, out of sight.
    bool inScratchpad = false;
    /// Was put in the scratchpad at some time, so sway floats it because it was told to, not
    /// because it is a dialog.
    bool scratchpadWindow = false;

    friend bool operator==(const SwayWindow&, const SwayWindow&) = default;
};

/// The windows of a `get_tree` reply in tree order; none when the reply is not a tree (not
/// JSON, not an object, nested deeper than any real tree, or a window without an id).
std::optional<QList<SwayWindow>> parseSwayTree(const QByteArray& json);

/// What one window event tells.
struct SwayWindowEvent {
    enum class Change {
        /// A window appeared ("new").
        added,
        /// A window went ("close").
        closed,
        /// The focus moved to the container ("focus").
        focused,
        /// A window's title changed ("title").
        retitled,
        /// Anything else: moves, floating, fullscreen, marks, urgency.
        other,
    };
    Change change = Change::other;
    /// The event's container has an id; without one the event tells nothing usable.
    bool hasContainer = false;
    qint64 conId = 0;
    /// The container when it is a window, as the tree would show it, except what only its place
    /// in the tree tells: floating only when it is a floating container itself, and never in the
    /// scratchpad.
    std::optional<SwayWindow> window;
};

/// The payload of a window event (`{"change": ..., "container": {...}}`); `other` without a
/// container when it is not such an object.
SwayWindowEvent parseSwayWindowEvent(const QByteArray& json);

} // namespace lullwick
