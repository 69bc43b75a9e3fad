// SPDX-License-Identifier: GPL-3.0-or-later
#include "SwayIpc.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cstring>

namespace lullwick {

namespace {

constexpr char kMagic[] = {'i', '3', '-', 'i', 'p', 'c'};
constexpr qsizetype kHeaderSize = sizeof kMagic + 2 * sizeof(quint32);
// What Qt reads ahead of us; our own buffer then never holds more than one message and this.
constexpr qint64 kReadChunk = 256 * 1024;

quint32 readWord(const char* bytes) {
    quint32 value = 0;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

} // namespace

SwayIpc::SwayIpc(QObject* parent) : QObject(parent) {
    socket_.setReadBufferSize(kReadChunk);
    answerDeadline_.setSingleShot(true);
    answerDeadline_.setInterval(kAnswerDeadlineMs);
    connect(&answerDeadline_, &QTimer::timeout, this, [this] { end(End::noAnswer); });
    connect(&socket_, &QLocalSocket::readyRead, this, &SwayIpc::onReadable);
    connect(&socket_, &QLocalSocket::connected, this,
            [this] { send(subscribeType, QByteArrayLiteral("[\"window\"]")); });
    connect(&socket_, &QLocalSocket::errorOccurred, this, [this](QLocalSocket::LocalSocketError) {
        end(ready_ || socket_.state() == QLocalSocket::ConnectedState ? End::closed
                                                                      : End::unreachable);
    });
    connect(&socket_, &QLocalSocket::disconnected, this, [this] { end(End::closed); });
}

SwayIpc::~SwayIpc() {
    ended_ = true;
    socket_.disconnect(this);
    socket_.abort();
}

void SwayIpc::open(const QString& path) {
    if (ended_ || socket_.state() != QLocalSocket::UnconnectedState) {
        return;
    }
    socket_.connectToServer(path, QIODevice::ReadWrite);
}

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

bool SwayIpc::runCommand(const QByteArray& command) {
    if (!ready_ || ended_) {
        return false;
    }
    send(runCommandType, command);
    return true;
}

void SwayIpc::send(Type type, const QByteArray& payload) {
    QByteArray message(kMagic, sizeof kMagic);
    const quint32 size = static_cast<quint32>(payload.size());
    const quint32 kind = type;
    message.append(reinterpret_cast<const char*>(&size), sizeof size);
    message.append(reinterpret_cast<const char*>(&kind), sizeof kind);
    message.append(payload);
    socket_.write(message);
    awaiting_.push_back(type);
    ++requestsSent_;
    if (!answerDeadline_.isActive()) {
        answerDeadline_.start();
    }
}

void SwayIpc::onReadable() {
    while (!ended_) {
        const QByteArray chunk = socket_.read(kReadChunk);
        if (chunk.isEmpty()) {
            return;
        }
        buffer_.append(chunk);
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
            // An event's details are not read, so they are not copied either.
            const QByteArray payload =
                (type & kEventBit) != 0 ? QByteArray() : buffer_.mid(offset + kHeaderSize, size);
            offset += kHeaderSize + size;
            ++messagesRead_;
            if (!handleMessage(type, payload)) {
                end(End::malformed);
                return;
            }
        }
        buffer_.remove(0, offset);
    }
}

bool SwayIpc::handleMessage(quint32 type, const QByteArray& payload) {
    if ((type & kEventBit) != 0) {
        // Only window events were asked for; others are read and dropped.
        if (type == kWindowEvent) {
            emit windowEvent();
        }
        return true;
    }
    if (awaiting_.empty() || awaiting_.front() != type) {
        return false;
    }
    awaiting_.pop_front();
    if (awaiting_.empty()) {
        answerDeadline_.stop();
    } else {
        answerDeadline_.start();
    }
    switch (type) {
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
    ended_ = true;
    ready_ = false;
    answerDeadline_.stop();
    awaiting_.clear();
    buffer_.clear();
    buffer_.squeeze();
    socket_.abort();
    emit ended(why);
}

} // namespace lullwick
