// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/system/SingleInstance.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <sys/socket.h>
#include <unistd.h>

namespace lullwick {

namespace {

const QByteArray showMessage = QByteArrayLiteral("show\n");
constexpr int connectTimeoutMs = 300;
constexpr int lockWaitMs = 100;

// Only a process of the same user may talk to us, and we only talk to one.
bool peerIsSameUser(const QLocalSocket& socket) {
    const qintptr descriptor = socket.socketDescriptor();
    if (descriptor < 0) {
        return false;
    }
    struct ucred credentials {};
    socklen_t length = sizeof(credentials);
    if (getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) !=
        0) {
        return false;
    }
    return credentials.uid == getuid();
}

} // namespace

SingleInstance::SingleInstance(QString socketPath, QObject* parent)
    : QObject(parent), socketPath_(std::move(socketPath)) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultSocketPath() {
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) +
           QStringLiteral("/app.lullwick.Lullwick.socket");
}

bool SingleInstance::askFirstToShowItself() const {
    QLocalSocket socket;
    socket.connectToServer(socketPath_);
    // A socket on the local file system answers at once or not at all.
    if (!socket.waitForConnected(connectTimeoutMs) || !peerIsSameUser(socket)) {
        return false;
    }
    socket.write(showMessage);
    socket.waitForBytesWritten(connectTimeoutMs);
    socket.disconnectFromServer();
    return true;
}

SingleInstance::Role SingleInstance::claim() {
    auto lock = std::make_unique<QLockFile>(socketPath_ + QStringLiteral(".lock"));
    // Only a lock whose process has ended is stale; a long run keeps its lock however old.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(lockWaitMs)) {
        if (lock->error() == QLockFile::LockFailedError) {
            // The holder runs; it may not be listening yet, and then it is not told.
            askFirstToShowItself();
            return Role::secondary;
        }
        // No lock can be made here: the socket alone decides.
        if (askFirstToShowItself()) {
            return Role::secondary;
        }
        lock.reset();
    } else if (askFirstToShowItself()) {
        // A run from before this lock existed still listens.
        return Role::secondary;
    }
    lock_ = std::move(lock);
    // Nobody answered: what is left there is the socket of a run that ended.
    QLocalServer::removeServer(socketPath_);
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
    server_->listen(socketPath_);
    return Role::primary;
}

void SingleInstance::acceptConnections() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsSameUser(*socket)) {
            socket->abort();
            continue;
        }
        auto readMessage = [this, socket] {
            if (socket->canReadLine()) {
                if (socket->readLine(64) == showMessage) {
                    emit activationRequested();
                }
                socket->disconnectFromServer();
            } else if (socket->bytesAvailable() > 64) {
                socket->abort();
            }
        };
        connect(socket, &QLocalSocket::readyRead, socket, readMessage);
        readMessage();
    }
}

} // namespace lullwick
