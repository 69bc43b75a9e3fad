// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QtGlobal>

namespace lullwick {

/// The requests a backend sends to its desktop's windows for the instance model, in its own
/// protocol. Ids are the backend's window ids.
class WindowActions {
public:
    WindowActions() = default;
    WindowActions(const WindowActions&) = delete;
    WindowActions& operator=(const WindowActions&) = delete;
    virtual ~WindowActions() = default;

    /// False once nothing can be sent (the connection to the desktop is gone).
    virtual bool canAct() const = 0;
    /// Asks the desktop to minimise each window; there is no answer.
    virtual void minimize(const QList<quint64>& windows) = 0;
    /// Asks each window to close, as its own close button would; the number of requests sent.
    virtual qsizetype close(const QList<quint64>& windows) = 0;
    /// Asks for an update of the model soon, from a read of the desktop that takes in all it
    /// said up to now; false when the backend promises none, and the model goes by what it has.
    virtual bool requestUpdate() { return false; }
};

} // namespace lullwick
