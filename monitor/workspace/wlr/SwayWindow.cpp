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

// Collects windows in a depth-first walk of the tree. Once `ok` is false the remaining calls
// return at once, and the caller must then discard `windows`, which may hold what was found before
// the failure.
struct Walk {
    QList<SwayWindow> windows;
    bool ok = true;

    // `floating` and `scratchpad` are passed by value, so what a node sets reaches its own subtree
    // but not its siblings. A child that is not an object arrives as an empty one and adds
    // nothing.
    void visit(const QJsonObject& node, int depth, bool floating, bool scratchpad) {
        if (!ok) {
            return;
        }
        if (depth > kMaxDepth) {
            ok = false;
            return;
        }
        const QString type = node.value(QLatin1String("type")).toString();
        if (type == QLatin1String("workspace") &&
            node.value(QLatin1String("name")).toString() == QLatin1String("__i3_scratch")) {
            scratchpad = true;
        }
        // Only views carry a process id; split containers do not.
        if (node.contains(QLatin1String("pid"))) {
            const QJsonValue id = node.value(QLatin1String("id"));
            // The id is what commands address the window by, so one window without a numeric id
            // fails the whole tree rather than being listed with id 0.
            if (!id.isDouble()) {
                ok = false;
                return;
            }
            SwayWindow window;
            window.conId = id.toInteger();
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
            // The bounds keep the value inside `qint32` before the cast: 4242 is stored, while 0,
            // 2147483648 or a null leaves the -1 default.
            if (pid.isDouble() && pid.toInteger() > 0 && pid.toInteger() <= 0x7fffffff) {
                window.processIdentifier = static_cast<qint32>(pid.toInteger());
            }
            window.focused = node.value(QLatin1String("focused")).toBool();
            window.floating = floating || type == QLatin1String("floating_con");
            window.inScratchpad = scratchpad;
            // A missing state reads as an empty string, so it counts the same as `none`.
            const QString state = node.value(QLatin1String("scratchpad_state")).toString();
            window.scratchpadWindow = !state.isEmpty() && state != QLatin1String("none");
            windows.append(window);
        }
        for (const QJsonValue child : node.value(QLatin1String("nodes")).toArray()) {
            visit(child.toObject(), depth + 1, floating, scratchpad);
        }
        // Whatever lies below a floating node is floating too: a view two splits down still gets
        // `true`, because the `nodes` loop hands the flag on.
        for (const QJsonValue child : node.value(QLatin1String("floating_nodes")).toArray()) {
            visit(child.toObject(), depth + 1, true, scratchpad);
        }
    }
};

} // namespace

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

} // namespace lullwick
