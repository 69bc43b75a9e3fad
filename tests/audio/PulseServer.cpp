// SPDX-License-Identifier: GPL-3.0-or-later
#include "PulseServer.h"

#include "Wait.h"

#include <QDir>
#include <QFile>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace lullwick::test {

namespace {

// Prepares a directory tree, a server configuration and PULSE_SERVER in the constructor, then runs
// the sound server as a child process listening on a socket inside that tree. The socket path
// chosen at construction ties the parts together: the configuration, the environment of the
// clients and the readiness probe use the same string. Killing the server leaves the tree in
// place, so it can be started again at the same address. Under root, the files and the process go
// to user and group 65534, so this number must match the one in the setpriv arguments.
constexpr uid_t kUnprivileged = 65534;

// The server is up when its socket takes a connection, not merely when the file exists.
bool answers(const std::string& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    // Zeroing the address and copying at most one byte less than sun_path holds keeps the path
    // terminated.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return ok;
}

} // namespace

PulseServer::PulseServer() {
    const QString base = dir_.path();
    QDir().mkpath(base + QStringLiteral("/run"));
    QDir().mkpath(base + QStringLiteral("/home"));
    socket_ = (base + QStringLiteral("/run/native")).toStdString();
    // The file is closed, and so flushed, when the constructor returns, which is before start()
    // can launch the server that reads it.
    QFile config(base + QStringLiteral("/default.pa"));
    if (config.open(QIODevice::WriteOnly)) {
        config.write("load-module module-null-sink sink_name=null\n"
                     "load-module module-null-source source_name=silence\n"
                     "load-module module-native-protocol-unix auth-anonymous=1 socket=");
        config.write(socket_.c_str());
        config.write("\n");
    }
    // The temporary directory admits its owner alone, so the base has to change hands too, not
    // just the entries in it; otherwise the unprivileged server could not reach its configuration.
    if (geteuid() == 0) {
        for (const QString& path :
             {base, base + QStringLiteral("/run"), base + QStringLiteral("/home"),
              base + QStringLiteral("/default.pa")}) {
            if (chown(QFile::encodeName(path).constData(), kUnprivileged, kUnprivileged) != 0) {
                ADD_FAILURE() << "cannot hand " << path.toStdString() << " to the test user";
            }
        }
    }
    QFile::setPermissions(base + QStringLiteral("/run"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    setenv("PULSE_SERVER", ("unix:" + socket_).c_str(), 1);
}

PulseServer::~PulseServer() {
    server_.reset();
    unsetenv("PULSE_SERVER");
}

::testing::AssertionResult PulseServer::start() {
    const std::string base = dir_.path().toStdString();
    std::vector<std::string> argv;
    if (geteuid() == 0) {
        argv = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    }
    // The server gets just the three variables named here, because env -i drops the rest,
    // PULSE_SERVER included. With -n the default script is skipped, and an idle time of -1 keeps
    // the server up while no client is connected.
    for (const std::string& part :
         {std::string("env"), std::string("-i"), "HOME=" + base + "/home",
          "XDG_RUNTIME_DIR=" + base + "/run", std::string("PATH=/usr/bin:/bin"),
          std::string("pulseaudio"), std::string("-n"), "--file=" + base + "/default.pa",
          std::string("--daemonize=no"), std::string("--exit-idle-time=-1"),
          std::string("--use-pid-file=no"), std::string("--disable-shm=yes"),
          std::string("--log-target=stderr")}) {
        argv.push_back(part);
    }
    // A killed server leaves its socket file behind. Removing it first means that a connection
    // made below reaches the new process; on a first start there is nothing to remove and the
    // error is ignored.
    unlink(socket_.c_str());
    server_ =
        std::make_unique<ChildProcess>(argv, std::vector<std::string>{}, -1, base + "/server.log");
    // The wait also ends when the process dies, so a failed launch is reported at once instead of
    // after 15 seconds. That is why isRunning() is asked again afterwards.
    const auto started = waitUntil([this] { return answers(socket_) || !server_->isRunning(); },
                                   "the sound server to answer on " + socket_, 15s);
    if (!started || !server_->isRunning()) {
        return ::testing::AssertionFailure()
               << "the sound server did not start (" << base << "/server.log)";
    }
    return ::testing::AssertionSuccess();
}

void PulseServer::kill() {
    if (server_) {
        server_->kill();
        server_.reset();
    }
}

std::vector<std::string> PulseServer::clientEnvironment() const {
    return {"PULSE_SERVER=unix:" + socket_};
}

std::string audioClient() {
    return LULLWICK_AUDIO_CLIENT;
}

} // namespace lullwick::test
