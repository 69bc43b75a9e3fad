// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SwayWindow.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <deque>
#include <memory>

namespace lullwick {

/// A client of sway's IPC socket: the window tree on request, window events, and commands. It
/// never waits: everything is sent and answered through the event loop. A server that sends a
/// message over `kMaxPayload`, a message that is not sway's framing or not the answer that was
/// asked for, or no answer within `kAnswerDeadlineMs` ends the connection, so a hostile or hung
/// server can neither block Lullwick nor make it hold more than one such message in memory. A
/// connect that has not gone through within the same time counts as unreachable.
class SwayIpc : public QObject {
    Q_OBJECT
public:
    /// Four times what sway sends for a thousand windows (each about 2 KiB in its tree).
    static constexpr quint32 kMaxPayload = 8U << 20;
    static constexpr int kAnswerDeadlineMs = 5000;

    /// How the connection ended.
    enum class End {
        /// Nothing listens at the path (or it could not be reached).
        unreachable,
        /// The server closed the connection.
        closed,
        /// The server sent something that is not an answer sway would give.
        malformed,
        /// An answer was over `kMaxPayload`.
        tooLarge,
        /// An answer did not come in time.
        noAnswer,
    };
    Q_ENUM(End)

    explicit SwayIpc(QObject* parent = nullptr);
    SwayIpc(const SwayIpc&) = delete;
    SwayIpc& operator=(const SwayIpc&) = delete;
    ~SwayIpc() override;

    /// How long an answer may take before the connection is given up; for tests.
    void setAnswerDeadline(int milliseconds) { answerDeadline_.setInterval(milliseconds); }

    /// Connects to the socket at `path` and subscribes to window events; `ready` or `ended`
    /// follows.
    void open(const QString& path);
    /// Connected and subscribed.
    bool isReady() const { return ready_; }
    bool hasEnded() const { return ended_; }
    /// No answer is awaited and no tree is waiting to be asked for.
    bool isIdle() const { return awaiting_.empty() && !treeQueued_ && !syncQueued_; }

    /// Asks for the window tree. A request already waiting for its answer is not repeated: one
    /// more is sent after it, so an answer always reflects the time of the call. Gives the
    /// serial of the `treeReceived` that will reflect now; 0 when not connected.
    quint64 requestTree();
    /// Runs a sway command; its answer is not used. False when not connected.
    bool runCommand(const QByteArray& command);
    /// Asks for an answer that comes after every event sway sent before it reads this: once
    /// `synced` tells this serial, each window that existed then has had its events told. Like
    /// `requestTree`, a request already waiting for its answer is not repeated: one more is sent
    /// after it. Gives the serial; 0 when not connected.
    quint64 requestSync();

    /// The messages read so far (answers and events), for tests and benchmarks.
    quint64 messagesRead() const { return messagesRead_; }
    /// The requests sent so far.
    quint64 requestsSent() const { return requestsSent_; }

signals:
    void ready();
    /// The answer to the tree request with `serial` (see `requestTree`).
    void treeReceived(const QList<lullwick::SwayWindow>& windows, quint64 serial);
    /// A window appeared, went, or changed.
    void windowEvent();
    /// The same event with what it tells, sent right after `windowEvent`.
    void windowChanged(const lullwick::SwayWindowEvent& event);
    /// The answer to the sync request with `serial` (see `requestSync`).
    void synced(quint64 serial);
    /// The connection ended; sent once, and nothing is sent or read after. A receiver that
    /// drops the client uses deleteLater.
    void ended(lullwick::SwayIpc::End why);

private:
    enum Type : quint32 {
        runCommandType = 0,
        subscribeType = 2,
        getTreeType = 4,
        // Not sway's: a subscription asked again, whose answer only marks a place in the stream
        // (any request would do; this one every server answers, and asking again changes
        // nothing).
        syncType = 0x100,
    };
    static constexpr quint32 kEventBit = 0x80000000U;
    static constexpr quint32 kWindowEvent = kEventBit | 3U;

    void tryConnect();
    void onConnected();
    void send(Type type, const QByteArray& payload);
    void onWritable();
    void onReadable();
    bool handleMessage(quint32 type, const QByteArray& payload);
    void end(End why);

    void closeSocket();

    int fd_ = -1;
    /// The socket's path, kept for retrying a connect the server's backlog turned away.
    QByteArray path_;
    bool connected_ = false;
    std::unique_ptr<QSocketNotifier> readNotifier_;
    std::unique_ptr<QSocketNotifier> writeNotifier_;
    QTimer connectRetry_;
    QTimer answerDeadline_;
    QByteArray buffer_;
    /// Bytes of requests the socket has not taken yet.
    QByteArray outbox_;
    std::deque<Type> awaiting_;
    quint64 treesSent_ = 0;
    quint64 syncsSent_ = 0;
    quint64 syncsAnswered_ = 0;
    bool treeQueued_ = false;
    bool syncQueued_ = false;
    bool ready_ = false;
    bool ended_ = false;
    quint64 messagesRead_ = 0;
    quint64 requestsSent_ = 0;
};

} // namespace lullwick
