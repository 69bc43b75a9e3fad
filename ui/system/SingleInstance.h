// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/system/FileDescriptor.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <memory>
#include <vector>

class QSocketNotifier;

namespace lullwick {

/// Keeps one Lullwick per user: the start that holds a lock file beside the socket in the
/// user's runtime folder listens on the socket; a later start asks it to show its window and
/// ends.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Role {
        /// This process is the one that runs; `activationRequested` reports later starts.
        primary,
        /// Another Lullwick of this user runs and was asked to show itself; when it was still
        /// starting and could not be reached yet, `problem` says so.
        secondary,
        /// This process could neither become the one that runs nor reach it; `problem` says
        /// why.
        unavailable,
    };

    /// When the primary starts to listen on the socket.
    enum class Listening {
        /// In `claim`.
        atClaim,
        /// At `listen`: until then later starts find it running but cannot reach it.
        later,
    };

    /// A later start sends its line as it connects; a connection still silent after this long
    /// is not one and is closed.
    static constexpr std::chrono::milliseconds defaultSilenceLimit{1000};
    /// At most this many connections are held at once: the oldest goes for a new one.
    static constexpr std::size_t mostConnections = 16;

    /// `socketPath` defaults to a per-user path in the runtime folder.
    explicit SingleInstance(QString socketPath = defaultSocketPath(), QObject* parent = nullptr,
                            std::chrono::milliseconds silenceLimit = defaultSilenceLimit);
    ~SingleInstance() override;

    /// Finds out which role this process has. The lock is the kernel's lock on a file beside
    /// the socket, which ends with its process: a file that no live Lullwick has locked
    /// (left by a run that ended, empty or garbled) is taken over; a link there is removed,
    /// never followed. When the lock is taken but no socket can be made the process still
    /// runs as primary, without a way to be reached.
    Role claim(Listening listening = Listening::atClaim);
    /// Starts listening on the socket when this process is the primary and does not yet.
    void listen();
    /// Why this start neither became the one that runs nor reached it, in one sentence; empty
    /// otherwise.
    QString problem() const { return problem_; }

    /// $XDG_RUNTIME_DIR (or Qt's private substitute) with the app ID.
    static QString defaultSocketPath();

signals:
    /// A later start of this user asked to see the settings window.
    void activationRequested();

private:
    /// A later start's connection, until its one line is read.
    struct Connection;

    void acceptConnections();
    void readMessage(Connection& connection);
    void closeConnection(const Connection& connection);
    void stopListening();
    bool askFirstToShowItself() const;

    QString socketPath_;
    std::chrono::milliseconds silenceLimit_;
    QString problem_;
    FileDescriptor listener_;
    std::unique_ptr<QSocketNotifier> listenerNotifier_;
    /// Oldest first.
    std::vector<std::unique_ptr<Connection>> connections_;
    /// Wakes the listener again after the program ran out of descriptors.
    QTimer acceptAgain_;
    /// The lock file, locked by the primary until it ends; closed after the socket went.
    FileDescriptor lock_;
};

} // namespace lullwick
