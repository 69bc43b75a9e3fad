// SPDX-License-Identifier: GPL-3.0-or-later
#include "SwayIpc.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace lullwick {

namespace {

constexpr char kMagic[] = {'i', '3', '-', 'i', 'p', 'c'};
constexpr qsizetype kHeaderSize = sizeof kMagic + 2 * sizeof(quint32);
// Read at once at most; our own buffer then never holds more than one message and this.
constexpr qsizetype kReadChunk = 256 * 1024;
// Read while no longer message is known to be coming: events and most answers are a few KiB,
// and a buffer sized for the longest would keep the pages the longest ever wrote.
constexpr qsizetype kShortRead = 16 * 1024;
// A unix socket whose backlog is full says so only by refusing again; try again this often.
constexpr int kConnectRetryMs = 20;

quint32 readWord(const char* bytes) {
    quint32 value = 0;
    // Copied rather than cast, because the words may lie at any offset in the buffer. They are in
    // the machine's own byte order, as send writes them.
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

} // namespace

SwayIpc::SwayIpc(QObject* parent) : QObject(parent) {
    answerDeadline_.setSingleShot(true);
    answerDeadline_.setInterval(kAnswerDeadlineMs);
    // Before the connection stands, the same deadline bounds the connect.
    connect(&answerDeadline_, &QTimer::timeout, this,
            [this] { end(connected_ ? End::noAnswer : End::unreachable); });
    connectRetry_.setSingleShot(true);
    connectRetry_.setInterval(kConnectRetryMs);
    connect(&connectRetry_, &QTimer::timeout, this, &SwayIpc::tryConnect);
}

// Unlike end, this emits nothing. The notifiers go before the descriptor they watch is closed.
SwayIpc::~SwayIpc() {
    ended_ = true;
    readNotifier_.reset();
    writeNotifier_.reset();
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

void SwayIpc::open(const QString& path) {
    if (ended_ || fd_ >= 0) {
        return;
    }
    path_ = QFile::encodeName(path);
    // The address needs room for a closing zero, so with the 108 bytes Linux has, 107 is the
    // longest path. A zero inside the path would cut it short.
    if (path_.isEmpty() || path_.contains('\0') ||
        path_.size() >= static_cast<qsizetype>(sizeof(sockaddr_un::sun_path))) {
        end(End::unreachable);
        return;
    }
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0) {
        end(End::unreachable);
        return;
    }
    readNotifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    // A notifier starts enabled, and nothing is to be read before the connect has succeeded.
    readNotifier_->setEnabled(false);
    connect(readNotifier_.get(), &QSocketNotifier::activated, this, &SwayIpc::onReadable);
    writeNotifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Write);
    writeNotifier_->setEnabled(false);
    connect(writeNotifier_.get(), &QSocketNotifier::activated, this, &SwayIpc::onWritable);
    answerDeadline_.start();
    tryConnect();
}

void SwayIpc::tryConnect() {
    if (ended_ || connected_) {
        return;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path_.constData(), static_cast<size_t>(path_.size()));
    int result = 0;
    // An interrupted connect goes on by itself; asking again tells how far it got.
    do {
        result = ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    } while (result != 0 && errno == EINTR);
    if (result == 0 || errno == EISCONN) {
        onConnected();
    } else if (errno == EAGAIN) {
        // No connect is under way in this case, so there is no writability to wait for. The timer
        // asks again until the deadline ends the attempt.
        connectRetry_.start();
    } else if (errno == EINPROGRESS || errno == EALREADY) {
        // The connect goes on in the background; onWritable learns how it ended.
        writeNotifier_->setEnabled(true);
    } else {
        end(End::unreachable);
    }
}

void SwayIpc::onConnected() {
    connected_ = true;
    // The subscription's answer gets a deadline of its own.
    answerDeadline_.stop();
    readNotifier_->setEnabled(true);
    send(subscribeType, QByteArrayLiteral("[\"window\"]"));
}

// Returns the serial of a tree asked for no earlier than this call, or 0 when not ready. A tree
// already in flight may predate the caller's change, so one more is queued: with tree 3 in flight
// this call and further ones return 4, and one request serves them all.
quint64 SwayIpc::requestTree() {
    if (!ready_ || ended_) {
        return 0;
    }
    const bool inFlight =
        std::find(awaiting_.begin(), awaiting_.end(), getTreeType) != awaiting_.end();
    if (!inFlight) {
        send(getTreeType, {});
        return ++treesSent_;
    }
    treeQueued_ = true;
    return treesSent_ + 1;
}

quint64 SwayIpc::requestSync() {
    if (!ready_ || ended_) {
        return 0;
    }
    // As with trees, one more waits behind one underway: windows that come meanwhile are
    // answered together.
    const bool inFlight =
        std::find(awaiting_.begin(), awaiting_.end(), syncType) != awaiting_.end();
    if (!inFlight) {
        send(syncType, QByteArrayLiteral("[\"window\"]"));
        return ++syncsSent_;
    }
    syncQueued_ = true;
    return syncsSent_ + 1;
}

bool SwayIpc::runCommand(const QByteArray& command) {
    if (!ready_ || ended_) {
        return false;
    }
    // True means the command was queued, not that sway has carried it out.
    send(runCommandType, command);
    return true;
}

void SwayIpc::send(Type type, const QByteArray& payload) {
    QByteArray message(kMagic, sizeof kMagic);
    const quint32 size = static_cast<quint32>(payload.size());
    const quint32 kind = type == syncType ? subscribeType : type;
    message.append(reinterpret_cast<const char*>(&size), sizeof size);
    message.append(reinterpret_cast<const char*>(&kind), sizeof kind);
    message.append(payload);
    outbox_.append(message);
    writeNotifier_->setEnabled(true);
    awaiting_.push_back(type);
    ++requestsSent_;
    if (!answerDeadline_.isActive()) {
        answerDeadline_.start();
    }
}

void SwayIpc::onWritable() {
    if (ended_) {
        return;
    }
    if (!connected_) {
        int error = 0;
        socklen_t length = sizeof error;
        // Writability only tells that the connect has finished; SO_ERROR tells whether it
        // succeeded.
        if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
            end(End::unreachable);
            return;
        }
        // Before onConnected, whose send turns the notifier on again for the subscription.
        writeNotifier_->setEnabled(false);
        onConnected();
        return;
    }
    while (!outbox_.isEmpty()) {
        const ssize_t written =
            ::send(fd_, outbox_.constData(), static_cast<size_t>(outbox_.size()), MSG_NOSIGNAL);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                // The rest stays in outbox_ and the notifier stays on, so writing resumes when
                // there is room.
                return;
            }
            end(End::closed);
            return;
        }
        outbox_.remove(0, written);
    }
    // With nothing left to send, a writable socket would wake the event loop over and over.
    writeNotifier_->setEnabled(false);
}

void SwayIpc::onReadable() {
    // One chunk at a time, so a server that never stops sending cannot hold the event loop.
    if (ended_) {
        return;
    }
    const qsizetype kept = buffer_.size();
    // What is kept is the start of one message; once its header is in, the rest is read.
    qsizetype wanted = kShortRead;
    if (kept >= kHeaderSize) {
        const qsizetype missing =
            kHeaderSize + static_cast<qsizetype>(readWord(buffer_.constData() + sizeof kMagic)) -
            kept;
        wanted = std::clamp(missing, kShortRead, kReadChunk);
    }
    buffer_.resize(kept + wanted);
    ssize_t got = 0;
    do {
        got = ::recv(fd_, buffer_.data() + kept, static_cast<size_t>(wanted), 0);
    } while (got < 0 && errno == EINTR);
    buffer_.resize(kept + std::max<qsizetype>(got, 0));
    if (got < 0) {
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            end(End::closed);
        }
        return;
    }
    if (got == 0) {
        end(End::closed);
        return;
    }
    qsizetype offset = 0;
    while (!ended_ && buffer_.size() - offset >= kHeaderSize) {
        const char* header = buffer_.constData() + offset;
        if (std::memcmp(header, kMagic, sizeof kMagic) != 0) {
            end(End::malformed);
            return;
        }
        const quint32 size = readWord(header + sizeof kMagic);
        const quint32 type = readWord(header + sizeof kMagic + sizeof(quint32));
        if (size > kMaxPayload) {
            end(End::tooLarge);
            return;
        }
        if (buffer_.size() - offset - kHeaderSize < static_cast<qsizetype>(size)) {
            break;
        }
        // Only window events' details are read, so other events' are not copied either.
        const QByteArray payload = (type & kEventBit) != 0 && type != kWindowEvent
                                       ? QByteArray()
                                       : buffer_.mid(offset + kHeaderSize, size);
        offset += kHeaderSize + size;
        ++messagesRead_;
        if (!handleMessage(type, payload)) {
            end(End::malformed);
            return;
        }
    }
    if (!ended_) {
        buffer_.remove(0, offset);
        // Room grown for a long answer, or for a message split over reads, goes with it.
        if (buffer_.isEmpty() && buffer_.capacity() > kShortRead) {
            buffer_.clear();
        }
    }
}

bool SwayIpc::handleMessage(quint32 type, const QByteArray& payload) {
    if ((type & kEventBit) != 0) {
        // Only window events were asked for; others are read and dropped.
        if (type == kWindowEvent) {
            emit windowEvent();
            if (!ended_) {
                emit windowChanged(parseSwayWindowEvent(payload));
            }
        }
        return true;
    }
    if (awaiting_.empty() ||
        (awaiting_.front() == syncType ? subscribeType : awaiting_.front()) != type) {
        return false;
    }
    const Type answered = awaiting_.front();
    awaiting_.pop_front();
    if (awaiting_.empty()) {
        answerDeadline_.stop();
    } else {
        answerDeadline_.start();
    }
    switch (answered) {
    case syncType: {
        const QJsonDocument answer = QJsonDocument::fromJson(payload);
        if (!answer.isObject() || !answer.object().value(QLatin1String("success")).toBool()) {
            return false;
        }
        const quint64 serial = ++syncsAnswered_;
        if (syncQueued_) {
            syncQueued_ = false;
            send(syncType, QByteArrayLiteral("[\"window\"]"));
            ++syncsSent_;
        }
        emit synced(serial);
        return true;
    }
    case subscribeType: {
        const QJsonDocument answer = QJsonDocument::fromJson(payload);
        if (!answer.isObject() || !answer.object().value(QLatin1String("success")).toBool()) {
            return false;
        }
        ready_ = true;
        emit ready();
        return true;
    }
    case getTreeType: {
        const auto windows = parseSwayTree(payload);
        if (!windows) {
            return false;
        }
        const quint64 serial = treesSent_;
        if (treeQueued_) {
            treeQueued_ = false;
            send(getTreeType, {});
            ++treesSent_;
        }
        emit treeReceived(*windows, serial);
        return true;
    }
    default:
        return true;
    }
}

void SwayIpc::end(End why) {
    if (ended_) {
        return;
    }
    // Set first, so a second call does nothing; the signal comes last, when the socket is closed
    // and the state cleared.
    ended_ = true;
    ready_ = false;
    answerDeadline_.stop();
    awaiting_.clear();
    buffer_.clear();
    buffer_.squeeze();
    closeSocket();
    emit ended(why);
}

void SwayIpc::closeSocket() {
    connectRetry_.stop();
    outbox_.clear();
    // This may run inside a notifier's own signal, so the notifiers go once it has returned.
    for (auto* notifier : {&readNotifier_, &writeNotifier_}) {
        if (*notifier) {
            (*notifier)->setEnabled(false);
            // Already disabled, since the notifier outlives the descriptor closed below.
            notifier->release()->deleteLater();
        }
    }
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    connected_ = false;
}

} // namespace lullwick
