// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ToplevelWindow.h"
#include "monitor/workspace/WorkspaceSight.h"

#include <QList>
#include <QObject>

namespace lullwick {

/// What one batch of a source changed, for a source that keeps track of it.
struct ToplevelChanges {
    /// Counts the batches from 1, so a reader can tell whether it followed every one.
    quint64 batch = 0;
    /// The windows that are new or differ from the batch before, in the list's order.
    QList<quint64> changed;
    /// The windows that went.
    QList<quint64> removed;
};

/// One desktop's window list and window requests, as its protocol gives them, and nothing
/// more: which window belongs to which app and instance is decided above it, the same for
/// every desktop. Used on the main thread only; every signal arrives there.
///
/// A source applies its protocol's events in batches (one per turn of the event loop at most)
/// and then sends `windowsChanged` once, so readers never see half an update.
class ToplevelSource : public QObject {
    Q_OBJECT
public:
    explicit ToplevelSource(QObject* parent = nullptr) : QObject(parent) {}
    ToplevelSource(const ToplevelSource&) = delete;
    ToplevelSource& operator=(const ToplevelSource&) = delete;
    ~ToplevelSource() override = default;

    /// The windows known now, in the order they appeared. Costs no request to any server.
    virtual QList<ToplevelWindow> windows() const = 0;
    /// What the batch last sent changed, where the source keeps track, so that a reader
    /// following every batch need not compare whole lists; null where it does not.
    virtual const ToplevelChanges* lastChanges() const { return nullptr; }
    /// The window as `windows()` lists it; null when it is not listed. Only sources that tell
    /// `lastChanges` find it.
    virtual const ToplevelWindow* window(quint64 id) const {
        Q_UNUSED(id);
        return nullptr;
    }
    /// `complete` while the source sees the desktop; otherwise why not (not permitted, the
    /// extension is off, the connection went away).
    virtual WorkspaceSight sight() const = 0;
    /// Asks the desktop to minimise the window (or hide it its own way); there is no answer.
    virtual void minimize(quint64 window) = 0;
    /// Asks the window to close, as its own close button would, so an app with unsaved work
    /// can ask; false when the request could not be sent (unknown window, connection gone).
    virtual bool close(quint64 window) = 0;
    /// Asks the desktop to bring the window to the front; there is no answer.
    virtual void activate(quint64 window) = 0;
    /// See `Workspace::fixSight`; nothing by default.
    virtual void fixSight() {}

signals:
    /// The window list or a window's state changed; sent once per batch of changes.
    void windowsChanged();
    /// `sight()` changed.
    void sightChanged();
};

} // namespace lullwick
