// SPDX-License-Identifier: GPL-3.0-or-later
#include "SwayWindow.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace lullwick {

namespace {

// Real trees are a handful of levels deep (root, output, workspace, a few splits); anything
// far deeper is not a tree sway would send.
constexpr int kMaxDepth = 128;

// The window a node is, when it is one (only views carry a process id; split containers do
// not); false in `ok` when it is a view without a numeric id.
std::optional<SwayWindow> windowOf(const QJsonObject& node, bool floating, bool scratchpad,
                                   bool& ok) {
    // The key's presence alone decides, whatever its value. Leaving here keeps `ok` as it was, so
    // the walk goes on into the children of a split or workspace.
    if (!node.contains(QLatin1String("pid"))) {
        return std::nullopt;
    }
    const QJsonValue id = node.value(QLatin1String("id"));
    // Qt has one JSON type for all numbers, so this holds for whole numbers too. A string or a
    // missing id fails the whole parse, since a window without a handle could be neither paired
    // nor commanded.
    if (!id.isDouble()) {
        ok = false;
        return std::nullopt;
    }
    SwayWindow window;
    window.conId = id.toInteger();
    // A null or missing app_id reads as an empty string, which leads to the class below; if that
    // is missing too, the app ID stays empty and the window is still kept.
    window.appId = node.value(QLatin1String("app_id")).toString();
    if (window.appId.isEmpty()) {
        // sway gives an XWayland window's class as its app ID in the window list.
        window.appId = node.value(QLatin1String("window_properties"))
                           .toObject()
                           .value(QLatin1String("class"))
                           .toString();
    }
    window.title = node.value(QLatin1String("name")).toString();
    const QJsonValue pid = node.value(QLatin1String("pid"));
    // Only 1 to 2147483647 is taken, so the cast cannot cut anything off: a pid of 0 or 4294967296
    // leaves the default of -1.
    if (pid.isDouble() && pid.toInteger() > 0 && pid.toInteger() <= 0x7fffffff) {
        window.processIdentifier = static_cast<qint32>(pid.toInteger());
    }
    window.focused = node.value(QLatin1String("focused")).toBool();
    window.floating =
        floating || node.value(QLatin1String("type")).toString() == QLatin1String("floating_con");
    window.inScratchpad = scratchpad;
    // A missing state reads as empty and counts like "none"; with any other text the window has
    // been in the scratchpad, even if it is shown now.
    const QString state = node.value(QLatin1String("scratchpad_state")).toString();
    window.scratchpadWindow = !state.isEmpty() && state != QLatin1String("none");
    return window;
}

// Collects windows depth first, each node before its children. Once `ok` is false it stays so, and
// the windows gathered up to then are not to be used.
struct Walk {
    QList<SwayWindow> windows;
    bool ok = true;

    void visit(const QJsonObject& node, int depth, bool floating, bool scratchpad) {
        // The loops of the callers still go through the remaining siblings after a failure; each
        // of those visits ends here.
        if (!ok) {
            return;
        }
        // The root has depth 0, so a node at depth 128 is still read and one at 129 fails the
        // walk. This also bounds the recursion.
        if (depth > kMaxDepth) {
            ok = false;
            return;
        }
        const QString type = node.value(QLatin1String("type")).toString();
        // The flag is passed by value, so it holds for what lies below this workspace and not for
        // its siblings.
        if (type == QLatin1String("workspace") &&
            node.value(QLatin1String("name")).toString() == QLatin1String("__i3_scratch")) {
            scratchpad = true;
        }
        if (auto window = windowOf(node, floating, scratchpad, ok)) {
            windows.append(std::move(*window));
        }
        if (!ok) {
            return;
        }
        for (const QJsonValue child : node.value(QLatin1String("nodes")).toArray()) {
            visit(child.toObject(), depth + 1, floating, scratchpad);
        }
        // Everything below a floating node counts as floating, also the tiled children of a
        // floating split, because the flag is handed on through "nodes" above.
        for (const QJsonValue child : node.value(QLatin1String("floating_nodes")).toArray()) {
            visit(child.toObject(), depth + 1, true, scratchpad);
        }
    }
};

} // namespace

// An object without any window gives an empty list, which is not the same as the nullopt of a
// failed parse.
std::optional<QList<SwayWindow>> parseSwayTree(const QByteArray& json) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    Walk walk;
    walk.visit(document.object(), 0, false, false);
    if (!walk.ok) {
        return std::nullopt;
    }
    return walk.windows;
}

SwayWindowEvent parseSwayWindowEvent(const QByteArray& json) {
    SwayWindowEvent event;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return event;
    }
    const QJsonObject object = document.object();
    const QString change = object.value(QLatin1String("change")).toString();
    if (change == QLatin1String("new")) {
        event.change = SwayWindowEvent::Change::added;
    } else if (change == QLatin1String("close")) {
        event.change = SwayWindowEvent::Change::closed;
    } else if (change == QLatin1String("focus")) {
        event.change = SwayWindowEvent::Change::focused;
    } else if (change == QLatin1String("title")) {
        event.change = SwayWindowEvent::Change::retitled;
    }
    // The change is kept even when the container is unusable; `hasContainer` stays false then, and
    // readers must look at it before `conId`.
    const QJsonValue container = object.value(QLatin1String("container"));
    const QJsonValue id = container.toObject().value(QLatin1String("id"));
    if (!container.isObject() || !id.isDouble()) {
        return event;
    }
    bool ok = true;
    // The id was checked above, so `ok` stays true here. A split container gives no window but
    // still sets `hasContainer` and `conId`.
    event.window = windowOf(container.toObject(), false, false, ok);
    event.hasContainer = ok;
    event.conId = id.toInteger();
    return event;
}

} // namespace lullwick
