// SPDX-License-Identifier: GPL-3.0-or-later
#include "WaylandCompositor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wayland-client.h>

namespace lullwick::test {

namespace {

// The same ID stands as text in the setpriv arguments of start(). Both must change together, or
// the compositor would not own the folders that prepareFolders() hands over.
constexpr uid_t kNobody = 65534;

// The search goes on behind the inserted value, so a value that contains the pattern is not
// replaced again: "a{socket}b" with "w-1" becomes "aw-1b" and the search resumes at index 4. The
// pattern must not be empty, as the loop would then never end.
std::string replaced(std::string text, const std::string& pattern, const std::string& value) {
    for (size_t at = text.find(pattern); at != std::string::npos;
         at = text.find(pattern, at + value.size())) {
        text.replace(at, pattern.size(), value);
    }
    return text;
}

} // namespace

// Failure does not throw: it is kept in startError_ and reported by isUp(), which a test has to
// ask before it goes on. The folders are prepared only here, so restart() runs the compositor on
// the same home and runtime folder.
WaylandCompositor::WaylandCompositor(Options options) : options_(std::move(options)) {
    ensureCoreApplication();
    if (!scratch_.isValid() || !prepareFolders()) {
        startError_ = "cannot prepare the private folders";
        return;
    }
    start();
}

::testing::AssertionResult WaylandCompositor::restart() {
    stop();
    // start() sets the error but never clears it, so an old one would make isUp() fail after a
    // good restart.
    startError_.clear();
    start();
    return isUp();
}

// Goes from process to socket to answered client. Each of the two waits gets the whole
// startDeadline, so a slow start may take about twice that time.
void WaylandCompositor::start() {
    std::vector<std::string> argv;
    const bool dropRoot = options_.unprivileged && geteuid() == 0;
    if (dropRoot) {
        // setpriv changes the IDs and then becomes the command itself, so the process watched here
        // is the compositor. "--" keeps the command's own options from being read as setpriv's.
        argv = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
    }
    for (const std::string& argument : options_.command) {
        argv.push_back(replaced(argument, "{socket}", options_.socketName));
    }
    std::vector<std::string> environment = {
        "XDG_RUNTIME_DIR=" + runtimeDir(),
        "HOME=" + home(),
        "XDG_CONFIG_HOME=" + home() + "/.config",
        "XDG_DATA_HOME=" + home() + "/.local/share",
        "XDG_CACHE_HOME=" + home() + "/.cache",
        "XDG_STATE_HOME=" + home() + "/.local/state",
        // Neither the test's desktop nor its bus may leak in.
        "WAYLAND_DISPLAY=",
        "DISPLAY=",
        "DBUS_SESSION_BUS_ADDRESS=",
    };
    // setpriv changes IDs, not variables, so without these two the compositor would inherit the
    // names of the user who started the test.
    if (dropRoot) {
        environment.insert(environment.end(), {"USER=nobody", "LOGNAME=nobody"});
    }
    environment.insert(environment.end(), options_.environment.begin(), options_.environment.end());
    compositor_ =
        std::make_unique<ChildProcess>(argv, environment, -1, scratchPath("compositor.log"));
    if (!compositor_->isRunning()) {
        // When root is dropped, this names setpriv, the program actually started; the later
        // messages name the compositor.
        startError_ = "cannot start " + argv.front();
        return;
    }
    // The wait ends early when the process dies, so a crash does not use up the deadline. A true
    // result therefore does not prove that the socket opened, and isRunning() is asked again
    // below.
    auto up = waitUntil([this] { return accepts() || !compositor_->isRunning(); },
                        "the compositor opens " + socketPath(), options_.startDeadline);
    // A compositor may open its socket before it serves clients, and KWin 6 started again on
    // the same socket may drop the first connections: up is when a client is answered.
    if (up && compositor_->isRunning() &&
        !waitUntil(
            [this] {
                // Each try makes a fresh connection and gives it a second. A compositor that dies
                // meanwhile ends the wait as a success and is reported by the check further down.
                return !compositor_->isRunning() || answers(std::chrono::milliseconds(1000));
            },
            "the compositor answers a client", options_.startDeadline)) {
        startError_ = options_.command.front() + " opened " + socketPath() +
                      " but did not answer a client within " +
                      std::to_string(options_.startDeadline.count()) + " ms" + startLog();
        return;
    }
    // An ended process is checked first, since it also explains a socket that never opened.
    // exitStatus() is a raw wait status, hence the macros: a segmentation fault reads "signal 11".
    if (!compositor_->isRunning()) {
        const int status = compositor_->exitStatus();
        startError_ = options_.command.front() + " ended (" +
                      (WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                           : "exit status " + std::to_string(WEXITSTATUS(status))) +
                      ") before it answered on " + socketPath() + startLog();
    } else if (!up) {
        startError_ = options_.command.front() + " did not open " + socketPath() + " within " +
                      std::to_string(options_.startDeadline.count()) + " ms" + startLog();
    }
}

// The private folder goes with the test, so a failed start carries what the compositor said.
std::string WaylandCompositor::startLog() const {
    // Counted in bytes: of 4500 bytes the first 500 are dropped and "…" marks the cut.
    constexpr size_t kTail = 4000;
    const std::string said = errorOutput();
    if (said.empty()) {
        return "; it said nothing";
    }
    return "; it said:\n" + (said.size() > kTail ? "…" + said.substr(said.size() - kTail) : said);
}

WaylandCompositor::~WaylandCompositor() {
    // Clients first, so none of them reacts to the compositor's end.
    for (auto& program : programs_) {
        program->stop(1000);
    }
    // The references that launch() returned end here.
    programs_.clear();
    stop();
}

bool WaylandCompositor::prepareFolders() {
    const QDir root(scratch_.path());
    if (!root.mkpath(QStringLiteral("runtime")) || !root.mkpath(QStringLiteral("home/.config")) ||
        !root.mkpath(QStringLiteral("home/.local/share/applications")) ||
        !root.mkpath(QStringLiteral("home/.local/state")) ||
        !root.mkpath(QStringLiteral("home/.cache"))) {
        return false;
    }
    // The XDG base directory specification asks for a runtime folder that only its owner can
    // enter.
    if (chmod(runtimeDir().c_str(), 0700) != 0) {
        return false;
    }
    // Names are relative to the home folder and may contain folders of their own, which are
    // created on the way.
    for (const auto& [name, content] : options_.homeFiles) {
        QFile file(QString::fromStdString(home() + "/" + name));
        if (!QFileInfo(file).dir().mkpath(QStringLiteral(".")) ||
            !file.open(QIODevice::WriteOnly) ||
            file.write(content.data(), static_cast<qint64>(content.size())) !=
                static_cast<qint64>(content.size())) {
            return false;
        }
    }
    if (options_.unprivileged && geteuid() == 0) {
        // nobody passes through the scratch folder to reach its own two.
        if (chmod(scratch_.path().toLocal8Bit().constData(), 0711) != 0) {
            return false;
        }
        // chown does not descend, so each folder is named by itself, even home/.local, which
        // mkpath made only as a parent.
        for (const char* folder :
             {"runtime", "home", "home/.config", "home/.local", "home/.local/share",
              "home/.local/share/applications", "home/.local/state", "home/.cache"}) {
            const std::string path = scratch_.filePath(QString::fromUtf8(folder)).toStdString();
            if (chown(path.c_str(), kNobody, kNobody) != 0) {
                return false;
            }
        }
    }
    return true;
}

// Shows only that something listens: a socket file left without a listener refuses the connection.
bool WaylandCompositor::accepts() const {
    const std::string path = socketPath();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path needs room for its closing zero: Linux has 108 bytes here, so 107 characters are
    // the most that fit.
    if (path.size() >= sizeof address.sun_path) {
        return false;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return ok;
}

// Makes one round trip: the server sends the callback's done event only once it has handled the
// sync request. Every failure gives false, and start() simply tries again.
bool WaylandCompositor::answers(std::chrono::milliseconds deadline) const {
    // A full path is used as it stands, so the test's own XDG_RUNTIME_DIR plays no part.
    wl_display* display = wl_display_connect(socketPath().c_str());
    if (display == nullptr) {
        return false;
    }
    bool done = false;
    static const wl_callback_listener listener = {
        .done = [](void* data, wl_callback* callback, uint32_t) {
            *static_cast<bool*>(data) = true;
            wl_callback_destroy(callback);
        }};
    wl_callback_add_listener(wl_display_sync(display), &listener, &done);
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!done && std::chrono::steady_clock::now() < end) {
        // EAGAIN means the socket's buffer is full; the rest goes out on the next turn.
        if (wl_display_flush(display) < 0 && errno != EAGAIN) {
            break;
        }
        // Preparing fails while events are still queued, so they are dispatched first. Once it
        // succeeds, it must be paired with exactly one read or cancel, as the two branches below
        // do.
        while (wl_display_prepare_read(display) != 0) {
            wl_display_dispatch_pending(display);
        }
        pollfd entry{wl_display_get_fd(display), POLLIN, 0};
        // The short timeout brings the loop back to its deadline, which it can overrun by about 50
        // ms when the server stays silent.
        if (poll(&entry, 1, 50) > 0) {
            wl_display_read_events(display);
        } else {
            wl_display_cancel_read(display);
        }
        // A connection the server dropped shows up here as an error and ends the loop before the
        // deadline.
        if (wl_display_dispatch_pending(display) < 0) {
            break;
        }
    }
    wl_display_disconnect(display);
    return done;
}

::testing::AssertionResult WaylandCompositor::isUp() const {
    // Tells how the last start went, not whether the compositor still runs: one that ended later
    // still counts as up.
    if (!startError_.empty()) {
        return ::testing::AssertionFailure() << startError_;
    }
    return ::testing::AssertionSuccess();
}

std::string WaylandCompositor::runtimeDir() const {
    return scratch_.filePath(QStringLiteral("runtime")).toStdString();
}

std::string WaylandCompositor::home() const {
    return scratch_.filePath(QStringLiteral("home")).toStdString();
}

std::string WaylandCompositor::scratchPath(const std::string& name) const {
    return scratch_.filePath(QString::fromStdString(name)).toStdString();
}

// start() puts the same name in place of {socket}. A command that names its socket in another way
// must use this name too, or accepts() waits in vain.
std::string WaylandCompositor::socketPath() const {
    return runtimeDir() + "/" + options_.socketName;
}

std::vector<std::string> WaylandCompositor::clientEnvironment() const {
    return {
        "WAYLAND_DISPLAY=" + options_.socketName,
        "XDG_RUNTIME_DIR=" + runtimeDir(),
        "HOME=" + home(),
        "XDG_CONFIG_HOME=" + home() + "/.config",
        "XDG_DATA_HOME=" + home() + "/.local/share",
        "XDG_CACHE_HOME=" + home() + "/.cache",
        "XDG_STATE_HOME=" + home() + "/.local/state",
        "QT_QPA_PLATFORM=wayland",
        "GDK_BACKEND=wayland",
        "DISPLAY=",
        "DBUS_SESSION_BUS_ADDRESS=",
        // GTK's accessibility bridge would wait for a bus that is not there.
        "NO_AT_BRIDGE=1",
    };
}

// Does not wait for the program to show anything. The reference stays valid while more programs
// are launched, because the vector holds pointers and not the processes themselves.
ChildProcess& WaylandCompositor::launch(const std::vector<std::string>& argv,
                                        const std::vector<std::string>& environment) {
    std::vector<std::string> env = clientEnvironment();
    env.insert(env.end(), environment.begin(), environment.end());
    // The number is the program's index, so the first one writes to client-0.log. programs_ and
    // logs_ must grow together, as errorOutput() finds the log by that index.
    const std::string log = scratchPath("client-" + std::to_string(programs_.size()) + ".log");
    programs_.push_back(std::make_unique<ChildProcess>(argv, env, -1, log));
    logs_.push_back(log);
    return *programs_.back();
}

// Without a program, or with one that launch() did not start, this gives the compositor's log. A
// log that cannot be read comes back empty, which startLog() words as "it said nothing".
std::string WaylandCompositor::errorOutput(const ChildProcess* program) const {
    std::string path = scratchPath("compositor.log");
    for (size_t i = 0; i < programs_.size(); ++i) {
        if (programs_[i].get() == program) {
            path = logs_[i];
        }
    }
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

std::string WaylandCompositor::clientPath() {
    return LULLWICK_WAYLAND_CLIENT;
}

ChildProcess& WaylandCompositor::launchClient(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv = {clientPath()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return launch(argv);
}

::testing::AssertionResult WaylandCompositor::waitForReady(ChildProcess& client,
                                                           std::chrono::milliseconds deadline) {
    auto ready = waitUntil(
        [&client] { return client.hasOutputLine("ready ") || !client.isRunning(); },
        "the test client shows its windows", deadline, [&client] { return client.output(); });
    if (!ready) {
        return ready;
    }
    // The wait also ends when the client does, so the line is looked for again; a client that
    // printed it and then ended still counts as ready. The status shown is the raw one: exit code
    // 2, for bad options, reads 512.
    if (!client.hasOutputLine("ready ")) {
        return ::testing::AssertionFailure()
               << "the test client ended before it was ready (status " << client.exitStatus()
               << "); its errors: " << errorOutput(&client)
               << "; the compositor's: " << errorOutput();
    }
    return ::testing::AssertionSuccess();
}

void WaylandCompositor::kill() {
    // There is no process if the folders could not be prepared, as start() then never ran.
    if (compositor_) {
        compositor_->kill();
    }
}

void WaylandCompositor::stop() {
    if (compositor_) {
        compositor_->stop(3000);
    }
}

} // namespace lullwick::test
