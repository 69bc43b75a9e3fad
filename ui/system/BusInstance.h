// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/system/SingleInstance.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>

namespace lullwick {

/// Keeps one Lullwick per user on the session bus: the start that gets the name
/// `app.lullwick.Lullwick` runs. It also holds the local socket of `SingleInstance`, which
/// alone decides where no session bus is, and which a start without the bus still finds.
class BusInstance : public QObject {
    Q_OBJECT
public:
    enum class Role {
        /// This process is the one that runs.
        primary,
        /// Another Lullwick owns the bus name; ask it over the bus.
        runningOnBus,
        /// Another Lullwick holds the socket; it was asked there to show itself (when it was
        /// still starting, `problem` says so).
        runningElsewhere,
        /// Without a session bus this process could neither become the one that runs nor
        /// reach it; `problem` says why.
        unavailable,
    };

    explicit BusInstance(QDBusConnection bus,
                         QString socketPath = SingleInstance::defaultSocketPath(),
                         QObject* parent = nullptr);

    /// Gives the bus name back when this process had it.
    ~BusInstance() override;

    /// Finds out which role this process has; once, before the event loop runs.
    Role claim(SingleInstance::Listening listening = SingleInstance::Listening::atClaim);
    /// Starts listening on the socket after a claim that left it for later.
    void listen() { socket_.listen(); }
    /// Why this start did not become the one that runs nor reach it, in one sentence; empty
    /// otherwise.
    QString problem() const { return problem_; }

signals:
    /// A later start reached this one over the socket and asked to see the settings window.
    void activationRequested();

private:
    QDBusConnection bus_;
    SingleInstance socket_;
    bool ownsName_ = false;
    QString problem_;
};

} // namespace lullwick
