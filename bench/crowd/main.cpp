// SPDX-License-Identifier: GPL-3.0-or-later
// A client for the desktop benchmarks: one process with many windows, each under an app ID of
// its own ("org.bench.Crowd0" …, or `--apps N` IDs in turn), as a desktop full of apps shows
// them to a window list.
//
// Prints "ready" once every window is mapped. Reads commands from stdin: "open" maps one more
// window under a new ID and prints "opened 0x…", "close" destroys the newest one and prints
// "closed 0x…", "exit" ends.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

namespace {

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t value = reply != nullptr ? reply->atom : XCB_NONE;
    std::free(reply);
    return value;
}

struct Client {
    xcb_connection_t* c = nullptr;
    xcb_screen_t* screen = nullptr;
    xcb_atom_t gtkId = XCB_NONE;
    xcb_atom_t netWmPid = XCB_NONE;
    xcb_atom_t protocols = XCB_NONE;
    xcb_atom_t deleteWindow = XCB_NONE;
    xcb_atom_t utf8 = XCB_NONE;
    std::string host;
    std::string prefix = "org.bench.Crowd";
    int apps = 0;
    int made = 0;

    void text(xcb_window_t w, xcb_atom_t property, xcb_atom_t type, const std::string& value) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, property, type, 8,
                            static_cast<uint32_t>(value.size()), value.data());
    }

    xcb_window_t open() {
        const int index = apps > 0 ? made % apps : made;
        ++made;
        const std::string id = prefix + std::to_string(index);
        const xcb_window_t w = xcb_generate_id(c);
        const uint32_t mask = XCB_CW_BACK_PIXEL;
        const uint32_t values[] = {screen->white_pixel};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, 0, 0, 120, 80, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, mask, values);
        text(w, gtkId, utf8, id);
        // WM_CLASS is instance NUL class NUL.
        const std::string wmClass = id + '\0' + id + '\0';
        text(w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, wmClass);
        text(w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, id);
        text(w, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, host);
        const uint32_t pid = static_cast<uint32_t>(getpid());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, netWmPid, XCB_ATOM_CARDINAL, 32, 1, &pid);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, protocols, XCB_ATOM_ATOM, 32, 1,
                            &deleteWindow);
        // A position of the user's own: the window manager places thousands of windows without
        // searching the screen for room each time.
        uint32_t hints[18] = {};
        hints[0] = 1; // USPosition
        hints[1] = static_cast<uint32_t>((index * 7) % 1100);
        hints[2] = static_cast<uint32_t>((index * 13) % 900);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NORMAL_HINTS,
                            XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
        xcb_map_window(c, w);
        return w;
    }
};

void say(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

std::string hex(xcb_window_t w) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%x", w);
    return buffer;
}

} // namespace

int main(int argc, char** argv) {
    int windows = 1;
    Client client;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--windows") {
            windows = std::atoi(argv[i + 1]);
        } else if (option == "--apps") {
            client.apps = std::atoi(argv[i + 1]);
        } else if (option == "--prefix") {
            client.prefix = argv[i + 1];
        }
    }
    client.c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(client.c) != 0) {
        std::fputs("cannot connect\n", stderr);
        return 1;
    }
    client.screen = xcb_setup_roots_iterator(xcb_get_setup(client.c)).data;
    client.gtkId = atom(client.c, "_GTK_APPLICATION_ID");
    client.netWmPid = atom(client.c, "_NET_WM_PID");
    client.protocols = atom(client.c, "WM_PROTOCOLS");
    client.deleteWindow = atom(client.c, "WM_DELETE_WINDOW");
    client.utf8 = atom(client.c, "UTF8_STRING");
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    client.host = host;

    std::vector<xcb_window_t> opened;
    for (int i = 0; i < windows; ++i) {
        client.open();
    }
    // A round trip: every window reached the server.
    std::free(xcb_get_input_focus_reply(client.c, xcb_get_input_focus(client.c), nullptr));
    say("ready");

    std::string pending;
    while (true) {
        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {xcb_get_file_descriptor(client.c), POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            continue;
        }
        while (xcb_generic_event_t* event = xcb_poll_for_event(client.c)) {
            std::free(event);
        }
        if (xcb_connection_has_error(client.c) != 0) {
            return 0;
        }
        if ((fds[0].revents & (POLLIN | POLLHUP)) == 0) {
            continue;
        }
        char buffer[256];
        const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            return 0;
        }
        pending.append(buffer, static_cast<size_t>(n));
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
            const std::string command = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (command == "open") {
                const xcb_window_t w = client.open();
                xcb_flush(client.c);
                opened.push_back(w);
                say("opened " + hex(w));
            } else if (command == "close" && !opened.empty()) {
                xcb_destroy_window(client.c, opened.back());
                xcb_flush(client.c);
                say("closed " + hex(opened.back()));
                opened.pop_back();
            } else if (command == "exit") {
                return 0;
            }
        }
    }
}
