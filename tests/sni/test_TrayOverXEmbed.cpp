// SPDX-License-Identifier: GPL-3.0-or-later
#include "PrivateSessionBus.h"

#include <ChildProcess.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <TestDesktop.h>
#include <Wait.h>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <xcb/xcb.h>

namespace lullwick::test {
namespace {

// Checks the way into the old X11 tray: tint2 offers the tray on a test display, and the private
// bus has no StatusNotifierItem watcher. The test first waits until the tray owns its selection,
// then starts Lullwick and searches the window tree for one of its windows inside one of tint2's.
// It then sends that window a right click and measures the pop-up that follows. The helpers ask
// the X server afresh on each call and treat a missing reply as nothing found, so they can be
// polled while windows come and go.
constexpr std::chrono::milliseconds startDeadline = 20s;

// XCB replies are allocated with malloc and belong to the caller, so unique_ptr must release them
// with free() and not with delete.
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};

// A failed request gives the same answer as a selection without an owner: XCB_NONE, which is 0,
// the value the test's wait compares with.
xcb_window_t selectionOwner(xcb_connection_t* connection, xcb_atom_t selection) {
    const std::unique_ptr<xcb_get_selection_owner_reply_t, FreeReply> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection),
                                      nullptr));
    return owner ? owner->owner : XCB_NONE;
}

// The window of `program` that sits inside a window of `tray`, once the tray took it in.
xcb_window_t embeddedWindow(TestDesktop& desktop, xcb_window_t window, pid_t program, pid_t tray) {
    xcb_connection_t* connection = desktop.connection();
    const std::unique_ptr<xcb_query_tree_reply_t, FreeReply> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr));
    // The window may have gone since its parent listed it; the search then goes on with its
    // siblings.
    if (!tree) {
        return XCB_NONE;
    }
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    // Searches depth first and needs a direct parent and child pair. With root, tray window and
    // item one inside the other, the call for the root finds no match and descends; the call for
    // the tray window sees its own process as `tray` and the child's as `program`, and returns the
    // child. A top-level window of `program` does not match, since its parent is not the tray's.
    const bool trayWindow = desktop.clientPid(window) == tray;
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        if (trayWindow && desktop.clientPid(children[i]) == program) {
            return children[i];
        }
        // XCB_NONE is 0, so only a window that was found ends the loop early.
        if (const xcb_window_t below = embeddedWindow(desktop, children[i], program, tray)) {
            return below;
        }
    }
    return XCB_NONE;
}

// The height of the tallest pop-up (a shown top-level window the window manager leaves alone)
// of `program`.
int tallestPopUp(TestDesktop& desktop, xcb_window_t root, pid_t program) {
    xcb_connection_t* connection = desktop.connection();
    const std::unique_ptr<xcb_query_tree_reply_t, FreeReply> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr));
    // Stays 0 when nothing matches, which keeps the caller's wait going.
    int tallest = 0;
    if (!tree) {
        return tallest;
    }
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        // A window can close between the tree query and these two; either reply is then null and
        // the window is skipped.
        const std::unique_ptr<xcb_get_window_attributes_reply_t, FreeReply> attributes(
            xcb_get_window_attributes_reply(
                connection, xcb_get_window_attributes(connection, children[i]), nullptr));
        const std::unique_ptr<xcb_get_geometry_reply_t, FreeReply> geometry(
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, children[i]), nullptr));
        if (attributes && geometry && attributes->override_redirect != 0 &&
            attributes->map_state == XCB_MAP_STATE_VIEWABLE &&
            desktop.clientPid(children[i]) == program) {
            // The height is a 16-bit number, and std::max needs both arguments of one type.
            tallest = std::max(tallest, static_cast<int>(geometry->height));
        }
    }
    return tallest;
}

// Sends the press straight to `window`, without moving the pointer. The point (10, 10) inside it
// is also translated to root coordinates, since a program may place its menu by those; if the
// translation fails, 10 and 10 stand in.
void rightClick(TestDesktop& desktop, xcb_window_t root, xcb_window_t window) {
    xcb_connection_t* connection = desktop.connection();
    const std::unique_ptr<xcb_translate_coordinates_reply_t, FreeReply> at(
        xcb_translate_coordinates_reply(
            connection, xcb_translate_coordinates(connection, window, root, 10, 10), nullptr));
    xcb_button_press_event_t press{};
    press.response_type = XCB_BUTTON_PRESS;
    // Button 3 is the right one.
    press.detail = 3;
    press.time = XCB_CURRENT_TIME;
    press.root = root;
    press.event = window;
    press.root_x = at ? at->dst_x : 10;
    press.root_y = at ? at->dst_y : 10;
    press.event_x = 10;
    press.event_y = 10;
    press.same_screen = 1;
    xcb_send_event(connection, 0, window, XCB_EVENT_MASK_BUTTON_PRESS,
                   reinterpret_cast<const char*>(&press));
    // XCB only queues requests; without the flush the click could stay in the buffer while the
    // test waits for the menu.
    xcb_flush(connection);
}

// On an X11 desktop whose panel has the old X11 tray and no StatusNotifierItem watcher, the
// item goes into that tray.
TEST(TrayOverXEmbed, ItemGoesIntoTheX11Tray) {
    TestDesktop desktop;
    ASSERT_TRUE(desktop.isUp());
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.isUp());
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QDir folder(home.path());
    ASSERT_TRUE(folder.mkdir(QStringLiteral("run")));
    // Qt warns on stderr about a runtime directory open to others, which would fail the last
    // check.
    QFile::setPermissions(folder.filePath(QStringLiteral("run")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile config(folder.filePath(QStringLiteral("tint2rc")));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    // A panel with nothing but the system tray in it, 30 pixels high along the bottom edge.
    config.write("panel_items = S\npanel_position = bottom center horizontal\n"
                 "panel_size = 100% 30\nsystray_icon_size = 22\n");
    // Closing writes out what QFile has buffered, so tint2 reads the whole file.
    config.close();

    ChildProcess& tray = desktop.launch({"tint2", "-c", config.fileName().toStdString()});
    const xcb_atom_t selection = desktop.atom("_NET_SYSTEM_TRAY_S0");
    // Owning this selection is how an X11 tray makes itself known. Waiting for it means Lullwick
    // finds the tray there when it starts.
    ASSERT_TRUE(waitUntil([&] { return selectionOwner(desktop.connection(), selection) != 0; },
                          "tint2's tray to take its selection", 10s));

    const std::string root = home.path().toStdString();
    // Declared after the display, the bus and the folder, so it is destroyed before them.
    ChildProcess lullwick(
        {LULLWICK_BINARY},
        {"DBUS_SESSION_BUS_ADDRESS=" + bus.address().toStdString(), "DISPLAY=" + desktop.display(),
         "HOME=" + root, "XDG_RUNTIME_DIR=" + root + "/run", "XDG_CONFIG_HOME=" + root + "/config",
         "XDG_DATA_HOME=" + root + "/data", "XDG_CACHE_HOME=" + root + "/cache",
         "XAUTHORITY=" + root + "/no-xauthority",
         "WAYLAND_DISPLAY=", "XDG_SESSION_TYPE=", "XDG_CURRENT_DESKTOP=", "QT_QPA_PLATFORM="},
        -1, root + "/stderr.log");
    const auto errors = [&] {
        QFile file(QString::fromStdString(root + "/stderr.log"));
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
    };
    const xcb_window_t rootWindow =
        xcb_setup_roots_iterator(xcb_get_setup(desktop.connection())).data->root;
    xcb_window_t item = XCB_NONE;
    ASSERT_TRUE(waitUntil(
        [&] {
            // Kept outside the poll, as the click below needs the window that was found.
            item = embeddedWindow(desktop, rootWindow, lullwick.pid(), tray.pid());
            return item != XCB_NONE;
        },
        "Lullwick's item inside tint2's tray", startDeadline,
        [&] { return "stderr: " + errors(); }));

    // A right click on the item pops its menu up, whole (13 lines) the first time.
    rightClick(desktop, rootWindow, item);
    // The click goes out once and the wait only measures, so a menu that opens cut short is not
    // helped by a second click. The limit is 13 lines of at least 12 pixels, 156 in all: a small
    // pop-up such as a tool tip does not reach it.
    int height = 0;
    EXPECT_TRUE(waitUntil(
        [&] {
            height = tallestPopUp(desktop, rootWindow, lullwick.pid());
            return height >= 13 * 12;
        },
        "the item's whole menu", 10s, [&] { return "tallest: " + std::to_string(height); }));
    EXPECT_EQ(errors(), "");
}

} // namespace
} // namespace lullwick::test
