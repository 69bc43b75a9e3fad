// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestDesktop.h"

#include <QFile>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sstream>
#include <unistd.h>
#include <xcb/res.h>

namespace lullwick::test {

namespace {

// Enough of a config that the user's never matters: new windows take the focus, one desktop,
// no key or mouse bindings to trip over.
constexpr const char* kOpenboxConfig = R"(<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <resistance><strength>0</strength><screen_edge_strength>0</screen_edge_strength></resistance>
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <placement><policy>Smart</policy></placement>
  <desktops><number>1</number></desktops>
  <keyboard></keyboard>
  <mouse></mouse>
  <menu><file>menu.xml</file></menu>
</openbox_config>
)";

// The config's menu entry names this file, and the constructor writes it beside rc.xml. Its root
// menu has no items.
constexpr const char* kOpenboxMenu = R"(<?xml version="1.0" encoding="UTF-8"?>
<openbox_menu xmlns="http://openbox.org/3.4/menu"><menu id="root-menu" label="-"/></openbox_menu>
)";

// Frees an xcb reply, which the caller owns and which came from malloc; null is fine. Initialise
// it in place, since a copy would free the same reply twice.
template <typename T> struct Freed {
    T* p;
    ~Freed() { std::free(p); }
};

// Reads a property of 32-bit values, at most 4096 of them. A missing property, another type, a
// window that no longer exists or a broken connection all give an empty list, so callers can poll
// it without handling errors.
std::vector<uint32_t> cardinals(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property,
                                xcb_atom_t type) {
    if (c == nullptr || property == XCB_NONE) {
        return {};
    }
    Freed<xcb_get_property_reply_t> reply{xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, property, type, 0, 4096), nullptr)};
    if (reply.p == nullptr || reply.p->format != 32) {
        return {};
    }
    const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply.p));
    // The length is in bytes, so 12 bytes make 3 values. They are copied into the vector before
    // the reply is freed.
    return {data, data + xcb_get_property_value_length(reply.p) / 4};
}

} // namespace

// Brings the desktop up in the order its parts depend on each other: server, display number, own
// connection, config files, window manager. The first failure is put in startError_ and ends the
// start; isUp() reports it.
TestDesktop::TestDesktop(Options options) : options_(options) {
    ensureCoreApplication();
    if (!folder_.isValid()) {
        startError_ = "no temporary folder";
        return;
    }
    int displayPipe[2] = {-1, -1};
    if (pipe2(displayPipe, O_CLOEXEC) != 0) {
        startError_ = "no pipe for -displayfd";
        return;
    }
    // With -displayfd the server picks a free display number itself, so parallel tests do not
    // compete for one. With -noreset it keeps its state when its last client leaves.
    std::vector<std::string> argv = {"Xvfb",      "-displayfd", std::to_string(displayPipe[1]),
                                     "-screen",   "0",          "1280x1024x24",
                                     "-nolisten", "tcp",        "-noreset"};
    // Without this extension hasXRes_ becomes false and clientPid reads _NET_WM_PID instead.
    if (!options_.xResource) {
        argv.insert(argv.end(), {"-extension", "X-Resource"});
    }
    // The pipe is close-on-exec, so its write end has to be passed as keepOpenFd for Xvfb to
    // inherit it.
    server_ = std::make_unique<ChildProcess>(argv, std::vector<std::string>{}, displayPipe[1],
                                             path("xvfb.log"));
    // With this copy closed, the pipe reports end of file when Xvfb dies, and the loop below stops
    // early.
    close(displayPipe[1]);

    // Xvfb writes the display number once it accepts connections.
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + kStartDeadline;
    // The number may arrive in pieces, such as "1" and then "02\n", so only the newline marks it
    // complete. The short poll lets the loop notice the deadline and a dead server.
    while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline &&
           server_->isRunning()) {
        pollfd entry{displayPipe[0], POLLIN, 0};
        if (poll(&entry, 1, 100) > 0) {
            char buffer[16];
            const ssize_t n = read(displayPipe[0], buffer, sizeof buffer);
            if (n <= 0) {
                break;
            }
            number.append(buffer, static_cast<size_t>(n));
        }
    }
    close(displayPipe[0]);
    if (number.find('\n') == std::string::npos) {
        // Asks whether the server still runs, to tell one that is too slow from one that has
        // ended.
        startError_ = server_->isRunning() ? "Xvfb did not report a display within " +
                                                 std::to_string(kStartDeadline.count()) + " ms"
                                           : "Xvfb ended before it reported a display";
        QFile log(QString::fromStdString(path("xvfb.log")));
        if (log.open(QIODevice::ReadOnly)) {
            // The folder goes with the test; what Xvfb said goes with the failure.
            startError_ += "; it said: " + log.readAll().right(4000).toStdString();
        }
        return;
    }
    // "102\n" becomes ":102".
    display_ = ":" + number.substr(0, number.find('\n'));

    connection_ = connect();
    if (connection_ == nullptr) {
        startError_ = "cannot connect to " + display_;
        return;
    }
    // The setup data belongs to the connection and is not freed here; the first screen is the one
    // given as "-screen 0".
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_.get())).data->root;
    // xcb keeps this reply in the connection, so unlike other replies it must not be freed.
    const xcb_query_extension_reply_t* res = xcb_get_extension_data(connection_.get(), &xcb_res_id);
    hasXRes_ = res != nullptr && res->present != 0;

    QFile config(QString::fromStdString(path("rc.xml")));
    QFile menu(QString::fromStdString(path("menu.xml")));
    if (!config.open(QIODevice::WriteOnly) || config.write(kOpenboxConfig) < 0 ||
        !menu.open(QIODevice::WriteOnly) || menu.write(kOpenboxMenu) < 0) {
        startError_ = "cannot write the openbox config";
        return;
    }
    // Closing flushes Qt's buffer to disk. It has to happen before openbox starts and reads the
    // files; the destructors would run too late.
    config.close();
    menu.close();
    if (options_.windowManager) {
        if (auto up = startWindowManager(); !up) {
            startError_ = up.message();
        } else if (auto managing = waitUntilManaging(); !managing) {
            startError_ = managing.message();
        }
    }
}

::testing::AssertionResult TestDesktop::waitUntilManaging() {
    // openbox names its check window before it manages new windows, and a window mapped in
    // between stays unmanaged for good. Probe windows, on a connection closed again so they
    // leave nothing behind, show when it does.
    XcbConnection probe = connect();
    // The probe windows live on this connection, while clientList() asks through connection_, so
    // what is seen is the server's state.
    if (probe == nullptr) {
        return ::testing::AssertionFailure() << "cannot connect a probe to " << display_;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(probe.get())).data;
    const auto end = std::chrono::steady_clock::now() + kStartDeadline;
    bool managed = false;
    // A loaded machine can take openbox longer than one probe's wait to manage it; each probe
    // waits twice as long as the last, so a slow openbox is still seen once it manages.
    std::chrono::milliseconds probeWait = 300ms;
    while (!managed && std::chrono::steady_clock::now() < end) {
        // Each round needs a new window, as one mapped too early would never be managed however
        // long the wait.
        const xcb_window_t window = xcb_generate_id(probe.get());
        xcb_create_window(probe.get(), XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 10, 10, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        xcb_map_window(probe.get(), window);
        // xcb only queues requests. Without the flush the window might never reach the server,
        // since the polling below goes over the other connection.
        xcb_flush(probe.get());
        managed = static_cast<bool>(waitUntil(
            [&] {
                const auto clients = clientList();
                return std::find(clients.begin(), clients.end(), window) != clients.end();
            },
            "openbox to manage a probe window", probeWait));
        xcb_destroy_window(probe.get(), window);
        xcb_flush(probe.get());
        // The waits run 300, 600, 1200, 2400 and 4800 ms, then stay at 5 s. A probe begun just
        // before the end still gets its full wait.
        probeWait = std::min<std::chrono::milliseconds>(probeWait * 2, 5s);
    }
    probe.reset();
    if (!managed) {
        return ::testing::AssertionFailure()
               << "openbox managed no probe window within " << kStartDeadline.count() << " ms";
    }
    // Tests start from an empty client list, so a leftover probe cannot be taken for a window of
    // theirs. This relies on no other client having been started yet.
    return waitUntil([&] { return clientList().empty(); }, "openbox to forget the probe windows");
}

// Takes things down in reverse: programs and window manager end while the server still answers
// them, and the server goes last.
TestDesktop::~TestDesktop() {
    programs_.clear();
    windowManager_.reset();
    connection_.reset();
    server_.reset();
}

::testing::AssertionResult TestDesktop::isUp() const {
    if (startError_.empty()) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "test desktop did not start: " << startError_;
}

// Only builds the name inside the private folder; nothing is created.
std::string TestDesktop::path(const char* name) const {
    return folder_.filePath(QString::fromUtf8(name)).toStdString();
}

// Replaces the user's display and XDG folders for everything started here. XAUTHORITY names a file
// that is not written here, which keeps the user's own cookies out of it.
std::vector<std::string> TestDesktop::environment() const {
    return {"DISPLAY=" + display_, "XDG_CONFIG_HOME=" + path("config"),
            "XDG_CACHE_HOME=" + path("cache"), "XDG_DATA_HOME=" + path("data"),
            "XAUTHORITY=" + path("no-xauthority")};
}

XcbConnection TestDesktop::connect() const {
    if (display_.empty()) {
        return nullptr;
    }
    // xcb_connect returns an object even when it fails, so the error has to be asked for; a null
    // check would miss it. Each call opens a separate connection, owned by the caller.
    XcbConnection connection(xcb_connect(display_.c_str(), nullptr));
    if (xcb_connection_has_error(connection.get()) != 0) {
        return nullptr;
    }
    return connection;
}

// Programs are held by pointer, so the returned reference stays valid when more are launched. They
// share programs.log, and the destructor ends them.
ChildProcess& TestDesktop::launch(const std::vector<std::string>& argv) {
    programs_.push_back(
        std::make_unique<ChildProcess>(argv, environment(), -1, path("programs.log")));
    return *programs_.back();
}

ChildProcess& TestDesktop::launchFixture(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv = {fixturePath()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return launch(argv);
}

std::string TestDesktop::fixturePath() {
    return LULLWICK_X11_FIXTURE;
}

// The 0 in the request lets the server create an unknown name, so XCB_NONE means that the request
// failed, not that the atom is new. Each call is a round trip to the server.
xcb_atom_t TestDesktop::atom(const char* name) const {
    if (connection_ == nullptr) {
        return XCB_NONE;
    }
    Freed<xcb_intern_atom_reply_t> reply{xcb_intern_atom_reply(
        connection_.get(),
        xcb_intern_atom(connection_.get(), 0, static_cast<uint16_t>(std::strlen(name)), name),
        nullptr)};
    return reply.p != nullptr ? reply.p->atom : XCB_NONE;
}

// The window manager maintains this list on the root window: a window that is mapped but not
// managed is absent.
std::vector<xcb_window_t> TestDesktop::clientList() const {
    return cardinals(connection_.get(), root_, atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW);
}

xcb_window_t TestDesktop::activeWindow() const {
    const auto value =
        cardinals(connection_.get(), root_, atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
    // The property may be missing or hold 0 when nothing is active; both come out as XCB_NONE.
    return value.empty() ? XCB_NONE : value.front();
}

// Gives the check window only once the window manager is ready, else XCB_NONE. A leftover root
// property from one that has ended does not count, because its window is gone and the second read
// gives nothing.
xcb_window_t TestDesktop::supportingWindow() const {
    const xcb_atom_t check = atom("_NET_SUPPORTING_WM_CHECK");
    const auto value = cardinals(connection_.get(), root_, check, XCB_ATOM_WINDOW);
    if (value.empty()) {
        return XCB_NONE;
    }
    // The check window names itself once the window manager has annexed the screen; openbox
    // publishes the work area only after it took over the windows already there, and a window
    // mapped before that may stay unmanaged.
    const auto self = cardinals(connection_.get(), value.front(), check, XCB_ATOM_WINDOW);
    const auto workArea =
        cardinals(connection_.get(), root_, atom("_NET_WORKAREA"), XCB_ATOM_CARDINAL);
    return !self.empty() && self.front() == value.front() && !workArea.empty() ? value.front()
                                                                               : XCB_NONE;
}

bool TestDesktop::hasState(xcb_window_t window, const char* state) const {
    const xcb_atom_t wanted = atom(state);
    for (uint32_t a : cardinals(connection_.get(), window, atom("_NET_WM_STATE"), XCB_ATOM_ATOM)) {
        if (a == wanted) {
            return true;
        }
    }
    return false;
}

// Finds the process behind a window. With X-Resource the server names the pid of the connected
// client; without it the answer is what the client wrote in _NET_WM_PID. Gives nullopt when
// neither is to be had.
std::optional<pid_t> TestDesktop::clientPid(xcb_window_t window) const {
    if (hasXRes_) {
        xcb_res_client_id_spec_t spec{window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
        Freed<xcb_res_query_client_ids_reply_t> reply{xcb_res_query_client_ids_reply(
            connection_.get(), xcb_res_query_client_ids(connection_.get(), 1, &spec), nullptr)};
        if (reply.p == nullptr) {
            return std::nullopt;
        }
        for (auto it = xcb_res_query_client_ids_ids_iterator(reply.p); it.rem > 0;
             xcb_res_client_id_value_next(&it)) {
            // The length is in bytes: 4 is exactly one 32-bit pid.
            if ((it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) != 0 &&
                it.data->length == 4) {
                return static_cast<pid_t>(*xcb_res_client_id_value_value(it.data));
            }
        }
        // Does not fall back on _NET_WM_PID, so a test with the extension on sees only the
        // server's answer.
        return std::nullopt;
    }
    const auto pid = cardinals(connection_.get(), window, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL);
    return pid.empty() ? std::nullopt : std::optional<pid_t>(static_cast<pid_t>(pid.front()));
}

// Only sends the request and does not wait; waitForActive shows when it took effect.
void TestDesktop::activate(xcb_window_t window) const {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atom("_NET_ACTIVE_WINDOW");
    message.data.data32[0] = 2; // from a pager: the window manager obeys without a timestamp
    message.data.data32[1] = XCB_CURRENT_TIME;
    // The event goes to the root with the substructure masks because the window manager listens
    // there; sent to the window itself it would not reach it.
    xcb_send_event(connection_.get(), 0, root_,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection_.get());
}

::testing::AssertionResult TestDesktop::waitForClients(ChildProcess& program, size_t count,
                                                       std::vector<xcb_window_t>* windows,
                                                       std::chrono::milliseconds deadline) {
    std::vector<xcb_window_t> found;
    auto result = waitUntil(
        [&] {
            // The condition runs repeatedly, so each round starts from an empty list; otherwise
            // windows would be counted twice.
            found.clear();
            for (xcb_window_t w : clientList()) {
                // A window without a known pid compares unequal to every pid and is passed over.
                if (clientPid(w) == program.pid()) {
                    found.push_back(w);
                }
            }
            // Also ends the wait when the program has ended, rather than sitting out the deadline.
            // The check after the wait turns that case into a failure.
            return found.size() >= count || !program.isRunning();
        },
        "the window manager to manage " + std::to_string(count) + " window(s) of " + program.name(),
        deadline, [&] { return std::to_string(found.size()) + " managed"; });
    if (result && found.size() < count) {
        return ::testing::AssertionFailure() << program.name() << " (pid " << program.pid()
                                             << ") ended before its windows were managed";
    }
    // On failure the caller's list is left as it was.
    if (result && windows != nullptr) {
        *windows = found;
    }
    return result;
}

::testing::AssertionResult TestDesktop::waitForNoClients(ChildProcess& program) {
    // Works after the program has ended too, since ChildProcess keeps its pid.
    return waitUntil(
        [&] {
            for (xcb_window_t w : clientList()) {
                if (clientPid(w) == program.pid()) {
                    return false;
                }
            }
            return true;
        },
        "no window of " + program.name() + " to be managed any longer");
}

::testing::AssertionResult TestDesktop::startWindowManager() {
    // Remembers the present check window, if there is one, so that the wait below can tell the new
    // window manager from the old.
    const xcb_window_t before = supportingWindow();
    std::vector<std::string> argv = {"openbox", "--sm-disable", "--config-file", path("rc.xml")};
    // openbox refuses a screen that already has a window manager unless told to replace it. After
    // stopWindowManager the pointer is null and a plain start is enough.
    if (windowManager_ != nullptr) {
        argv.emplace_back("--replace");
    }
    // The old process is kept until the new one has taken over; dropping it here would stop it
    // first.
    auto previous = std::move(windowManager_);
    windowManager_ = std::make_unique<ChildProcess>(argv, environment(), -1, path("openbox.log"));
    auto up = waitUntil(
        [&] {
            const xcb_window_t now = supportingWindow();
            // During a replacement the old check window may still be valid, and without the
            // comparison the wait would succeed at once.
            return now != XCB_NONE && now != before;
        },
        "openbox to name its window in the root's _NET_SUPPORTING_WM_CHECK");
    if (previous != nullptr) {
        // It gave the screen up to the new one and ends by itself; make sure.
        previous->stop(2000);
    }
    return up;
}

void TestDesktop::stopWindowManager() {
    if (windowManager_ != nullptr) {
        windowManager_->stop();
        // Clearing the pointer makes the next start do without --replace.
        windowManager_.reset();
    }
}

::testing::AssertionResult TestDesktop::restartWindowManager() {
    // Replaces a running window manager, or starts a new one after stopWindowManager.
    return startWindowManager();
}

void TestDesktop::stopServer() {
    if (server_ != nullptr) {
        // Killed without warning, as in a crash, so clients see their connections break. The
        // object stays, and a second call does no harm.
        server_->kill();
    }
}

::testing::AssertionResult TestDesktop::waitForState(xcb_window_t window, const char* state,
                                                     bool present) {
    // Comparing with `present` lets one condition wait for either the gain or the loss of a state.
    return waitUntil([&] { return hasState(window, state) == present; },
                     std::string("window's _NET_WM_STATE to ") + (present ? "gain " : "lose ") +
                         state);
}

::testing::AssertionResult TestDesktop::waitForActive(xcb_window_t window) {
    return waitUntil([&] { return activeWindow() == window; },
                     "the window to become _NET_ACTIVE_WINDOW", kDefaultDeadline,
                     [&] {
                         std::ostringstream text;
                         // Window ids are written in hexadecimal: 4194307 reads 0x400003.
                         text << "active is 0x" << std::hex << activeWindow();
                         return text.str();
                     });
}

} // namespace lullwick::test
