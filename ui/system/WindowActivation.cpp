// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/system/WindowActivation.h"

#include <QGuiApplication>
#include <QWidget>
#include <cstring>
#include <xcb/xcb.h>

namespace lullwick::WindowActivation {

namespace {

// Shows a window through Qt and then, where Qt runs on X11, sends the window manager an activation
// message of its own. `bringToFront` takes the connection from Qt and hands it to
// `askWindowManager`, which needs the message's atom from here. The atom is cached in statics for
// the last connection used, so the round trip to the server is made once per connection; a failed
// lookup is cached as well.
xcb_atom_t activeWindowAtom(xcb_connection_t* connection) {
    static xcb_connection_t* cachedFor = nullptr;
    static xcb_atom_t atom = XCB_ATOM_NONE;
    if (cachedFor != connection) {
        const char name[] = "_NET_ACTIVE_WINDOW";
        const xcb_intern_atom_cookie_t cookie =
            xcb_intern_atom(connection, 0, sizeof(name) - 1, name);
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
        atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
        std::free(reply);
        cachedFor = connection;
    }
    return atom;
}

void askWindowManager(xcb_connection_t* connection, xcb_window_t window) {
    const xcb_atom_t atom = activeWindowAtom(connection);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (atom == XCB_ATOM_NONE || screen == nullptr) {
        return;
    }
    xcb_client_message_event_t event;
    std::memset(&event, 0, sizeof(event));
    event.response_type = XCB_CLIENT_MESSAGE;
    // The data is laid out as 32-bit values, matching the `data32` slots filled below.
    event.format = 32;
    event.window = window;
    event.type = atom;
    // Source 2: a request on the user's behalf, like a pager's.
    event.data.data32[0] = 2;
    event.data.data32[1] = XCB_CURRENT_TIME;
    event.data.data32[2] = XCB_NONE;
    // The message goes to the root window, with the masks a window manager listens with, rather
    // than to the window itself.
    xcb_send_event(connection, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    // xcb buffers requests; without the flush the message could wait until something else is sent.
    xcb_flush(connection);
}

} // namespace

void bringToFront(QWidget* window) {
    if (window == nullptr) {
        return;
    }
    window->show();
    window->raise();
    window->activateWindow();
    // Null on platforms other than X11, where the Qt calls above are all that happens.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 == nullptr || x11->connection() == nullptr) {
        return;
    }
    askWindowManager(x11->connection(), static_cast<xcb_window_t>(window->winId()));
}

} // namespace lullwick::WindowActivation
