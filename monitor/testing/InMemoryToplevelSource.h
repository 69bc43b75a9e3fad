// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "monitor/workspace/toplevel/ToplevelSource.h"

#include <QList>

namespace lullwick {

/// A desktop's window list kept in memory, for tests. The test changes the windows and then
/// calls `commit`, as a real source applies one batch of its protocol's events. Requests are
/// recorded; a minimise or activate is followed as a desktop would, in a batch of its own on
/// the next turn of the event loop, while a close is left to the test (the app decides).
class InMemoryToplevelSource final : public ToplevelSource {
    Q_OBJECT
public:
    struct Request {
        enum Kind { minimize, close, activate };
        Kind kind;
        quint64 window;
        friend bool operator==(const Request&, const Request&) = default;
    };

    explicit InMemoryToplevelSource(QObject* parent = nullptr);

    QList<ToplevelWindow> windows() const override;
    /// Null unless `tellChanges` was asked for.
    const ToplevelChanges* lastChanges() const override;
    const ToplevelWindow* window(quint64 id) const override;
    WorkspaceSight sight() const override { return sight_; }
    void minimize(quint64 window) override;
    /// False for a window it does not hold, and once the sight is `lost`.
    bool close(quint64 window) override;
    void activate(quint64 window) override;

    /// Adds a window, or replaces the one with its id; making it active makes the others not.
    void setWindow(const ToplevelWindow& window);
    void removeWindow(quint64 window);
    /// Sends `windowsChanged` for the changes so far.
    void commit();
    void setSight(WorkspaceSight sight);
    /// From the next commit on, each commit tells what changed since the one before, as a
    /// source that keeps track does; otherwise readers compare lists.
    void tellChanges();
    /// Every request, in order.
    const QList<Request>& requests() const { return requests_; }
    void clearRequests() { requests_.clear(); }
    /// Every call of the interface (reads of the list and requests), so a test can tell that a
    /// reader asked nothing.
    quint64 callCount() const { return calls_; }

private:
    ToplevelWindow* find(quint64 window);
    void commitLater();

    QList<ToplevelWindow> windows_;
    bool tellsChanges_ = false;
    /// The list as the last commit showed it, and what that commit changed.
    QList<ToplevelWindow> committed_;
    ToplevelChanges changes_;
    WorkspaceSight sight_ = WorkspaceSight::complete;
    QList<Request> requests_;
    mutable quint64 calls_ = 0;
    bool commitQueued_ = false;
};

} // namespace lullwick
