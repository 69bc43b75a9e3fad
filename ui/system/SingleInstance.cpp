// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/system/SingleInstance.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lullwick {

namespace {

const QByteArray showMessage = QByteArrayLiteral("show\n");
constexpr int connectTimeoutMs = 300;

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

SingleInstance::~SingleInstance() {
    // The socket goes first, so a start that finds the lock free finds no socket left either.
    delete server_;
    if (lockDescriptor_ >= 0) {
        ::close(lockDescriptor_);
    }
}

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

namespace {

// The lock file holds the holder's process ID, for the message of a start that finds it held.
qint64 holderOf(int descriptor) {
    char text[32] = {};
    const ssize_t n = ::pread(descriptor, text, sizeof(text) - 1, 0);
    return n > 0 ? QByteArray(text, n).split('\n').value(0).toLongLong() : 0;
}

bool nameHolder(int descriptor) {
    const QByteArray holder = QByteArray::number(QCoreApplication::applicationPid()) + '\n';
    return ::ftruncate(descriptor, 0) == 0 &&
           ::pwrite(descriptor, holder.constData(), static_cast<size_t>(holder.size()), 0) ==
               holder.size();
}

} // namespace

SingleInstance::Role SingleInstance::claim(Listening listening) {
    problem_.clear();
    const QString lockPath = socketPath_ + QStringLiteral(".lock");
    const QByteArray name = QFile::encodeName(lockPath);
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Never through a link; a pipe put there must not block the start.
        const int descriptor =
            ::open(name.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
        if (descriptor < 0) {
            // A link there is removed, never followed, and the lock made anew.
            struct stat info {};
            if (attempt == 0 && ::lstat(name.constData(), &info) == 0 && S_ISLNK(info.st_mode) &&
                ::unlink(name.constData()) == 0) {
                continue;
            }
            break;
        }
        struct stat info {};
        if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
            ::close(descriptor);
            break;
        }
        // The kernel holds the lock until the process ends, however it ends: a lock file
        // left by a run that ended is free, whatever it holds.
        if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0) {
            if (askFirstToShowItself()) {
                // A run from before this lock existed still listens.
                ::close(descriptor);
                return Role::secondary;
            }
            // Without it only a later start's message lacks the process ID.
            (void)nameHolder(descriptor);
            lockDescriptor_ = descriptor;
            if (listening == Listening::atClaim) {
                listen();
            }
            return Role::primary;
        }
        if (errno != EWOULDBLOCK) {
            // A file system without locks: no claim can be made there.
            ::close(descriptor);
            break;
        }
        const qint64 holder = holderOf(descriptor);
        ::close(descriptor);
        if (askFirstToShowItself()) {
            return Role::secondary;
        }
        // The holder runs; it may not be listening yet, and then it is not told.
        problem_ = tr("Lullwick is already running (process %1) but did not answer, so its "
                      "window could not be shown.")
                       .arg(holder);
        return Role::secondary;
    }
    if (askFirstToShowItself()) {
        return Role::secondary;
    }
    problem_ = tr("Lullwick cannot start: the lock file %1 cannot be made or taken over, and no "
                  "running Lullwick answered at %2.")
                   .arg(lockPath, socketPath_);
    return Role::unavailable;
}

void SingleInstance::listen() {
    if (lockDescriptor_ < 0 || server_ != nullptr) {
        return;
    }
    // Nobody answered: what is left there is the socket of a run that ended.
    QLocalServer::removeServer(socketPath_);
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
    server_->listen(socketPath_);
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
