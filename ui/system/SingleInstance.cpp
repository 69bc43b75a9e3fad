// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/system/SingleInstance.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <cerrno>
#include <sys/socket.h>
#include <sys/stat.h>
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

bool SingleInstance::removeForeignLock(const QString& lockPath) const {
    const QByteArray name = QFile::encodeName(lockPath);
    struct stat info {};
    if (::lstat(name.constData(), &info) != 0) {
        return errno == ENOENT;
    }
    if (S_ISREG(info.st_mode)) {
        // A lock the lock file can read names a process; QLockFile already found it running.
        qint64 pid = 0;
        QString host;
        QString app;
        if (QLockFile(lockPath).getLockInfo(&pid, &host, &app)) {
            return false;
        }
    } else if (!S_ISLNK(info.st_mode)) {
        return false;
    }
    // Removing a link removes the link itself, never what it points to.
    return ::unlink(name.constData()) == 0;
}

SingleInstance::Role SingleInstance::claim() {
    problem_.clear();
    const QString lockPath = socketPath_ + QStringLiteral(".lock");
    {
        // The lock file would read a link's target to see whose lock it is.
        struct stat info {};
        if (::lstat(QFile::encodeName(lockPath).constData(), &info) == 0 && S_ISLNK(info.st_mode)) {
            removeForeignLock(lockPath);
        }
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto lock = std::make_unique<QLockFile>(lockPath);
        // Only a lock whose process has ended is stale; a long run keeps its lock however old.
        lock->setStaleLockTime(0);
        if (lock->tryLock(lockWaitMs)) {
            if (askFirstToShowItself()) {
                // A run from before this lock existed still listens.
                return Role::secondary;
            }
            return startListening(std::move(lock));
        }
        if (askFirstToShowItself()) {
            return Role::secondary;
        }
        // Left empty or garbled, or a link: no running Lullwick holds that; take it over.
        if (attempt == 0 && removeForeignLock(lockPath)) {
            continue;
        }
        qint64 pid = 0;
        QString host;
        QString app;
        if (lock->error() == QLockFile::LockFailedError && lock->getLockInfo(&pid, &host, &app)) {
            // The holder runs; it may not be listening yet, and then it is not told.
            problem_ = tr("Lullwick is already running (process %1) but did not answer, so its "
                          "window could not be shown.")
                           .arg(pid);
            return Role::secondary;
        }
        break;
    }
    problem_ = tr("Lullwick cannot start: the lock file %1 cannot be made or taken over, and no "
                  "running Lullwick answered at %2.")
                   .arg(lockPath, socketPath_);
    return Role::unavailable;
}

SingleInstance::Role SingleInstance::startListening(std::unique_ptr<QLockFile> lock) {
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
