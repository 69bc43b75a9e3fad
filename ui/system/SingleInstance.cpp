// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/system/SingleInstance.h"

#include <QByteArrayView>
#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace lullwick {

namespace {

const QByteArray showMessage = QByteArrayLiteral("show\n");
constexpr int connectTimeoutMs = 300;
// A line longer than any a later start sends is not from one.
constexpr qsizetype longestMessage = 64;

// Only a process of the same user may talk to us, and we only talk to one.
bool peerIsSameUser(int descriptor) {
    struct ucred credentials {};
    socklen_t length = sizeof(credentials);
    if (getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) {
        return false;
    }
    return credentials.uid == getuid();
}

// None for a path the kernel would not take as that file: one too long for the address would
// be cut short, an empty one names a socket outside the file system that every user can
// reach, and a NUL ends it early.
std::optional<sockaddr_un> socketAddress(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (name.isEmpty() || name.contains('\0') ||
        static_cast<size_t>(name.size()) >= sizeof(address.sun_path)) {
        return std::nullopt;
    }
    std::memcpy(address.sun_path, name.constData(), static_cast<size_t>(name.size()));
    return address;
}

const sockaddr* genericAddress(const sockaddr_un& address) {
    return reinterpret_cast<const sockaddr*>(&address);
}

} // namespace

struct SingleInstance::Connection {
    FileDescriptor socket;
    // After the socket, so that it goes first: it must not watch a closed descriptor.
    std::unique_ptr<QSocketNotifier> notifier;
    char received[longestMessage] = {};
    qsizetype size = 0;
    QTimer silence;
};

SingleInstance::SingleInstance(QString socketPath, QObject* parent,
                               std::chrono::milliseconds silenceLimit)
    : QObject(parent), socketPath_(std::move(socketPath)), silenceLimit_(silenceLimit) {
    acceptAgain_.setSingleShot(true);
    acceptAgain_.setInterval(silenceLimit_);
    connect(&acceptAgain_, &QTimer::timeout, this, [this] {
        if (listenerNotifier_) {
            listenerNotifier_->setEnabled(true);
            acceptConnections();
        }
    });
}

SingleInstance::~SingleInstance() {
    connections_.clear();
    // The socket goes first, so a start that finds the lock free finds no socket left either.
    stopListening();
}

QString SingleInstance::defaultSocketPath() {
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) +
           QStringLiteral("/app.lullwick.Lullwick.socket");
}

bool SingleInstance::askFirstToShowItself() const {
    const std::optional<sockaddr_un> address = socketAddress(socketPath_);
    if (!address) {
        return false;
    }
    const FileDescriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    // A socket on the local file system answers at once or not at all, unless its backlog is
    // full: then connect waits for room, up to the send timeout. A non-blocking connect could
    // not wait for that, as poll finds an unconnected socket writable at once.
    const timeval timeout{.tv_sec = 0, .tv_usec = connectTimeoutMs * 1000};
    if (!socket.valid() ||
        ::setsockopt(socket.get(), SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof(timeout)) != 0 ||
        ::connect(socket.get(), genericAddress(*address), sizeof(*address)) != 0 ||
        !peerIsSameUser(socket.get())) {
        return false;
    }
    // A new socket's buffer holds the line; the first reads it once it takes the connection.
    return ::send(socket.get(), showMessage.constData(), static_cast<size_t>(showMessage.size()),
                  MSG_NOSIGNAL | MSG_DONTWAIT) == showMessage.size();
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
        FileDescriptor descriptor(
            ::open(name.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
        if (!descriptor.valid()) {
            // A link there is removed, never followed, and the lock made anew.
            struct stat info {};
            if (attempt == 0 && ::lstat(name.constData(), &info) == 0 && S_ISLNK(info.st_mode) &&
                ::unlink(name.constData()) == 0) {
                continue;
            }
            break;
        }
        struct stat info {};
        if (::fstat(descriptor.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
            break;
        }
        // The kernel holds the lock until the process ends, however it ends: a lock file
        // left by a run that ended is free, whatever it holds.
        if (::flock(descriptor.get(), LOCK_EX | LOCK_NB) == 0) {
            if (askFirstToShowItself()) {
                // A run from before this lock existed still listens.
                return Role::secondary;
            }
            // Without it only a later start's message lacks the process ID.
            (void)nameHolder(descriptor.get());
            lock_ = std::move(descriptor);
            if (listening == Listening::atClaim) {
                listen();
            }
            return Role::primary;
        }
        if (errno != EWOULDBLOCK) {
            // A file system without locks: no claim can be made there.
            break;
        }
        if (askFirstToShowItself()) {
            return Role::secondary;
        }
        // Read after the try, which gives a holder that has just taken the lock time to name
        // itself.
        const qint64 holder = holderOf(descriptor.get());
        descriptor.reset();
        // The holder runs; it may not be listening yet, and then it is not told.
        problem_ = holder > 0 ? tr("Lullwick is already running (process %1) but did not "
                                   "answer, so its window could not be shown.")
                                    .arg(holder)
                              : tr("Lullwick is already running but did not answer, so its "
                                   "window could not be shown.");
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
    if (!lock_.valid() || listener_.valid()) {
        return;
    }
    const std::optional<sockaddr_un> address = socketAddress(socketPath_);
    if (!address) {
        return;
    }
    FileDescriptor listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    // Linux makes the socket file with the socket's own mode, so it is the user's alone from the
    // moment it is there, whatever the umask.
    if (!listener.valid() || ::fchmod(listener.get(), S_IRUSR | S_IWUSR) != 0) {
        return;
    }
    // Nobody answered: what is left there is the socket of a run that ended. unlink removes a
    // link itself, never what it points to.
    ::unlink(address->sun_path);
    if (::bind(listener.get(), genericAddress(*address), sizeof(*address)) != 0) {
        return;
    }
    if (::listen(listener.get(), SOMAXCONN) != 0) {
        ::unlink(address->sun_path);
        return;
    }
    listener_ = std::move(listener);
    listenerNotifier_ = std::make_unique<QSocketNotifier>(listener_.get(), QSocketNotifier::Read);
    connect(listenerNotifier_.get(), &QSocketNotifier::activated, this,
            &SingleInstance::acceptConnections);
}

void SingleInstance::stopListening() {
    if (!listener_.valid()) {
        return;
    }
    listenerNotifier_.reset();
    listener_.reset();
    // Only the holder of the lock binds there, so what is there is this process's socket.
    ::unlink(QFile::encodeName(socketPath_).constData());
}

void SingleInstance::acceptConnections() {
    for (;;) {
        FileDescriptor socket(
            ::accept4(listener_.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
        if (!socket.valid()) {
            if (errno == EINTR || errno == ECONNABORTED) {
                continue;
            }
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                return;
            }
            if (errno != EMFILE && errno != ENFILE && errno != ENOBUFS && errno != ENOMEM) {
                stopListening();
                return;
            }
            // Out of descriptors: a held connection gives its own back. With none held the
            // notifier would call again at once for as long, so the listener rests a while;
            // the socket stays, and what waits in its backlog is taken later.
            if (!connections_.empty()) {
                closeConnection(*connections_.front());
                continue;
            }
            listenerNotifier_->setEnabled(false);
            acceptAgain_.start();
            return;
        }
        if (!peerIsSameUser(socket.get())) {
            continue;
        }
        auto& connection = *connections_.emplace_back(std::make_unique<Connection>());
        connection.socket = std::move(socket);
        connection.notifier =
            std::make_unique<QSocketNotifier>(connection.socket.get(), QSocketNotifier::Read);
        connect(connection.notifier.get(), &QSocketNotifier::activated, this,
                [this, connection = &connection] { readMessage(*connection); });
        connection.silence.setSingleShot(true);
        connect(&connection.silence, &QTimer::timeout, this,
                [this, connection = &connection] { closeConnection(*connection); });
        connection.silence.start(silenceLimit_);
        // A start sends its line as it connects, so it is mostly there already.
        readMessage(connection);
        if (connections_.size() > mostConnections) {
            closeConnection(*connections_.front());
        }
    }
}

void SingleInstance::readMessage(Connection& connection) {
    const ssize_t n = ::recv(connection.socket.get(), connection.received + connection.size,
                             sizeof(connection.received) - static_cast<size_t>(connection.size), 0);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
        return;
    }
    bool asked = false;
    if (n > 0) {
        connection.size += n;
        const QByteArrayView received(connection.received, connection.size);
        const qsizetype end = received.indexOf('\n');
        if (end < 0 && connection.size < longestMessage) {
            // The rest of the line is on its way.
            return;
        }
        asked = end >= 0 && received.first(end + 1) == showMessage;
    }
    // One line, the end, an error or a line too long: the connection has said all it will.
    closeConnection(connection);
    if (asked) {
        emit activationRequested();
    }
}

void SingleInstance::closeConnection(const Connection& connection) {
    std::erase_if(connections_, [&](const auto& held) { return held.get() == &connection; });
}

} // namespace lullwick
