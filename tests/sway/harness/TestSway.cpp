// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestSway.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstring>
#include <poll.h>
#include <pwd.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace lullwick::test {

namespace {

// One blocking exchange with sway's IPC, each step bounded by a deadline.
std::optional<std::string> exchange(const std::string& path, unsigned type,
                                    const std::string& payload) {
    // Every request opens its own connection and closes it at the end, so no exchange leaves state
    // behind for the next one. A failure at any step leaves the result empty.
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return std::nullopt;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address starts zeroed and the last byte is never copied into, so the path stays
    // terminated; a longer one is cut.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    std::optional<std::string> result;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        std::string message = "i3-ipc";
        // The header is six bytes of magic and two 32-bit numbers in native byte order, 14 bytes
        // in all. The length counts the payload alone: a 3-byte payload is sent as 17 bytes with 3
        // in the header.
        const uint32_t header[2] = {static_cast<uint32_t>(payload.size()), type};
        message.append(reinterpret_cast<const char*>(header), sizeof header);
        message += payload;
        std::string answer;
        if (write(fd, message.data(), message.size()) == static_cast<ssize_t>(message.size())) {
            // Until the header is in, only its 14 bytes are waited for; then the goal grows to the
            // whole reply. With a 100-byte payload it goes from 14 to 114.
            size_t wanted = 14;
            bool haveHeader = false;
            while (answer.size() < wanted) {
                pollfd entry{fd, POLLIN, 0};
                // The three seconds apply to each wait for more data, not to the whole reply. A
                // timeout and an error both end the loop.
                if (poll(&entry, 1, 3000) <= 0) {
                    break;
                }
                char buffer[65536];
                const ssize_t n = read(fd, buffer, sizeof buffer);
                if (n <= 0) {
                    break;
                }
                answer.append(buffer, static_cast<size_t>(n));
                if (!haveHeader && answer.size() >= 14) {
                    uint32_t size = 0;
                    // The length follows the six magic bytes, an offset not aligned for a 32-bit
                    // read, hence the copy.
                    std::memcpy(&size, answer.data() + 6, sizeof size);
                    wanted = 14 + size;
                    haveHeader = true;
                }
            }
            // The loop also ends on a timeout or a closed connection, so a partial reply is
            // dropped here. A complete reply without payload gives an empty string, not nullopt.
            if (haveHeader && answer.size() >= wanted) {
                result = answer.substr(14, wanted - 14);
            }
        }
    }
    close(fd);
    return result;
}

// Walks the tree depth first. Both flags are passed by value, so what a node sets holds for
// everything below it but not for its siblings.
void collect(const QJsonObject& node, bool floating, bool scratchpad, TestSway::Windows& out) {
    if (node.value("type").toString() == "workspace" &&
        node.value("name").toString() == "__i3_scratch") {
        scratchpad = true;
    }
    // Only nodes that stand for a window carry a pid in sway's tree; outputs, workspaces and plain
    // containers are just walked through.
    if (node.contains("pid")) {
        TestSway::Window window;
        window.conId = node.value("id").toInteger();
        // Xwayland windows have a null app_id, which becomes an empty string here.
        window.appId = node.value("app_id").toString().toStdString();
        window.title = node.value("name").toString().toStdString();
        window.pid = static_cast<int>(node.value("pid").toInteger(-1));
        window.focused = node.value("focused").toBool();
        window.floating = floating;
        window.inScratchpad = scratchpad;
        out.push_back(window);
    }
    for (const QJsonValue child : node.value("nodes").toArray()) {
        collect(child.toObject(), floating, scratchpad, out);
    }
    // Whatever lies below a floating node counts as floating too, as the first loop hands the flag
    // on unchanged.
    for (const QJsonValue child : node.value("floating_nodes").toArray()) {
        collect(child.toObject(), true, scratchpad, out);
    }
}

} // namespace

// One focused window gives, for example: 1 windows: [con 5 foot "sh" pid 42 focused]
std::string describe(const TestSway::Windows& windows) {
    std::ostringstream text;
    text << windows.size() << " windows:";
    for (const TestSway::Window& w : windows) {
        text << " [con " << w.conId << " " << w.appId << " \"" << w.title << "\" pid " << w.pid
             << (w.focused ? " focused" : "") << (w.floating ? " floating" : "")
             << (w.inScratchpad ? " scratchpad" : "") << "]";
    }
    return text.str();
}

namespace {

WaylandCompositor::Options swayOptions(const TestSway::Options& sway) {
    WaylandCompositor::Options options;
    // The config lies in the private home, whose path only the shell started there knows.
    options.command = {"sh", "-c", "exec sway -c \"$HOME/sway.conf\""};
    options.unprivileged = true;
    options.socketName = "wayland-1";
    // Outputs exist in memory only, drawing is done in software, and sway starts even though it
    // finds no input devices.
    options.environment = {"WLR_BACKENDS=headless", "WLR_RENDERER=pixman",
                           "WLR_LIBINPUT_NO_DEVICES=1"};
    // With Xwayland, sway names its display in the environment of what it starts. Its
    // Xwayland takes clients of sway's own user only; the test's user is let in as well.
    const passwd* user = getpwuid(getuid());
    // "force" starts Xwayland at once instead of at its first client. The display name is written
    // to a second file and then renamed, so a reader never finds it half written, and it appears
    // only after xhost has succeeded. If the user's name can't be looked up, Xwayland stays
    // disabled.
    const std::string xwayland =
        sway.xwayland && user != nullptr
            ? "xwayland force\nexec sh -c 'xhost +si:localuser:" + std::string(user->pw_name) +
                  " && echo \"$DISPLAY\" > \"$HOME/xwayland-display.new\" && "
                  "mv \"$HOME/xwayland-display.new\" \"$HOME/xwayland-display\"'\n"
            : "xwayland disable\n";
    options.homeFiles = {{"sway.conf", "output HEADLESS-1 resolution 1280x800\n" + xwayland +
                                           "default_border none\n"}};
    return options;
}

} // namespace

// The compositor is set up before the body runs. A failed start doesn't throw: its reason goes
// into startError_, which isUp() reports, so a test has to check that first.
TestSway::TestSway(Options options) : compositor_(swayOptions(options)) {
    ensureCoreApplication();
    if (const auto up = compositor_.isUp(); !up) {
        startError_ = up.message();
        return;
    }
    waylandSocket_ = compositor_.socketPath();
    // The IPC socket's name contains sway's process id, so it is searched for in the runtime
    // folder. The file can exist before sway serves it, so only an answered request ends the wait.
    // QDir::System is needed for sockets to be listed.
    const auto answers = waitUntil(
        [&] {
            const QDir dir(QString::fromStdString(compositor_.runtimeDir()));
            for (const QString& name : dir.entryList(QDir::System | QDir::Files)) {
                if (name.startsWith("sway-ipc.") && name.endsWith(".sock")) {
                    ipcSocket_ = compositor_.runtimeDir() + "/" + name.toStdString();
                }
            }
            return !ipcSocket_.empty() && request(7, {}).has_value(); // get_version
        },
        "sway's IPC answers", std::chrono::milliseconds(15000));
    if (!answers) {
        startError_ = std::string(answers.message()) + ": " + compositor_.errorOutput();
    }
}

TestSway::~TestSway() = default;

::testing::AssertionResult TestSway::waitForXwayland() {
    if (auto up = isUp(); !up) {
        return up;
    }
    QFile file(QString::fromStdString(compositor_.home() + "/xwayland-display"));
    // The file is opened afresh on each try, as it appears only once sway's config has run its
    // command. Without the xwayland option nothing writes it, and the wait runs to its deadline.
    return waitUntil(
        [&] {
            if (!file.open(QIODevice::ReadOnly)) {
                return false;
            }
            xwaylandDisplay_ = file.readAll().trimmed().toStdString();
            file.close();
            return !xwaylandDisplay_.empty();
        },
        "sway starts Xwayland", std::chrono::seconds(30),
        [this] { return compositor_.errorOutput(); });
}

void TestSway::stop() {
    compositor_.stop();
}

void TestSway::crash() {
    compositor_.kill();
}

::testing::AssertionResult TestSway::isUp() const {
    // This tells how the start went; a later stop() or crash() doesn't change it.
    if (startError_.empty()) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << startError_;
}

ChildProcess& TestSway::launch(const std::vector<std::string>& argv,
                               const std::vector<std::string>& environment) {
    // SWAYSOCK points programs such as swaymsg at this sway rather than at one the tests may be
    // running under.
    std::vector<std::string> env = {"SWAYSOCK=" + ipcSocket_, "LANG=C.UTF-8"};
    env.insert(env.end(), environment.begin(), environment.end());
    return compositor_.launch(argv, env);
}

std::optional<std::string> TestSway::request(unsigned type, const std::string& payload) const {
    // The path is empty until the constructor has found the socket, and stays so if the start
    // failed before that.
    if (ipcSocket_.empty()) {
        return std::nullopt;
    }
    return exchange(ipcSocket_, type, payload);
}

bool TestSway::command(const std::string& text) const {
    // Type 0 runs commands. One text can hold several, separated by semicolons, and sway answers
    // with a result for each: if the first succeeds and the second fails, this returns false. An
    // answer that doesn't parse gives an empty array and counts as failure.
    const auto answer = request(0, text);
    if (!answer) {
        return false;
    }
    const QJsonArray results = QJsonDocument::fromJson(QByteArray::fromStdString(*answer)).array();
    if (results.isEmpty()) {
        return false;
    }
    for (const QJsonValue result : results) {
        if (!result.toObject().value("success").toBool()) {
            return false;
        }
    }
    return true;
}

TestSway::Windows TestSway::windows() const {
    Windows result;
    // Type 4 asks for the whole tree. Its root is neither floating nor in the scratchpad, so both
    // flags start false.
    const auto answer = request(4, {});
    if (answer) {
        collect(QJsonDocument::fromJson(QByteArray::fromStdString(*answer)).object(), false, false,
                result);
    }
    return result;
}

std::optional<TestSway::Window>
TestSway::waitForWindow(const std::function<bool(const Window&)>& condition,
                        const std::string& what, std::chrono::milliseconds deadline) const {
    std::optional<Window> found;
    // Kept outside the condition so that a failure message can describe the windows of the last
    // look.
    Windows seen;
    const auto result = waitUntil(
        [&] {
            seen = windows();
            for (const Window& window : seen) {
                if (condition(window)) {
                    // The first match in tree order is copied, so it stays valid when the list is
                    // replaced, but it doesn't follow later changes to the window.
                    found = window;
                    return true;
                }
            }
            return false;
        },
        "sway shows " + what, deadline, [&] { return describe(seen); });
    // A timeout fails the test here without ending it, so even a caller that ignores the returned
    // value gets the failure reported.
    EXPECT_TRUE(result);
    return found;
}

::testing::AssertionResult
TestSway::waitForNoWindow(const std::function<bool(const Window&)>& condition,
                          const std::string& what) const {
    Windows seen;
    return waitUntil(
        [&] {
            seen = windows();
            // This holds for an empty list as well, so the wait can end when the last window has
            // gone.
            return std::none_of(seen.begin(), seen.end(), condition);
        },
        "sway no longer shows " + what, kDefaultDeadline, [&] { return describe(seen); });
}

} // namespace lullwick::test
