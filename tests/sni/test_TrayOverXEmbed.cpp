// SPDX-License-Identifier: GPL-3.0-or-later
#include "PrivateSessionBus.h"

#include <ChildProcess.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <TestDesktop.h>
#include <Wait.h>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <xcb/xcb.h>

namespace lullwick::test {
namespace {

// Starts a real tint2 panel and then Lullwick on a private X display, and checks that the
// program's tray icon ends up inside the panel's window. The session bus has no StatusNotifierItem
// watcher, which leaves the X11 tray as the way in. selectionOwner() tells when the tray is ready,
// and isEmbedded() searches the window tree for the result.
constexpr std::chrono::milliseconds startDeadline = 20s;

// xcb allocates replies with malloc and leaves freeing them to the caller, so unique_ptr needs
// free() in place of delete.
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};

xcb_window_t selectionOwner(xcb_connection_t* connection, xcb_atom_t selection) {
    const std::unique_ptr<xcb_get_selection_owner_reply_t, FreeReply> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection),
                                      nullptr));
    // A failed request and a selection without an owner both give XCB_NONE, so a caller can simply
    // keep polling.
    return owner ? owner->owner : XCB_NONE;
}

// Whether a window of `program` sits inside a window of `tray`: the tray took it in.
bool isEmbedded(TestDesktop& desktop, xcb_window_t window, pid_t program, pid_t tray) {
    xcb_connection_t* connection = desktop.connection();
    const std::unique_ptr<xcb_query_tree_reply_t, FreeReply> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr));
    // A window can vanish between being listed and being queried. It then counts as holding
    // nothing, and the next poll sees the new tree.
    if (!tree) {
        return false;
    }
    // The array lies inside the reply, so `tree` has to live until the loop is done.
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const bool trayWindow = desktop.clientPid(window) == tray;
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        if (trayWindow && desktop.clientPid(children[i]) == program) {
            return true;
        }
        // Goes on at any depth, since a tray may put its icons in nested windows. From the root, a
        // match is found at root > tint2 window > Lullwick window, where the last two are direct
        // parent and child.
        if (isEmbedded(desktop, children[i], program, tray)) {
            return true;
        }
    }
    return false;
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
    // Qt warns about a runtime folder that others may enter, and the final check allows no output
    // on stderr.
    QFile::setPermissions(folder.filePath(QStringLiteral("run")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile config(folder.filePath(QStringLiteral("tint2rc")));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write("panel_items = S\npanel_position = bottom center horizontal\n"
                 "panel_size = 100% 30\nsystray_icon_size = 22\n");
    // Closing flushes the text to disk; tint2 could otherwise read an empty file.
    config.close();

    ChildProcess& tray = desktop.launch({"tint2", "-c", config.fileName().toStdString()});
    const xcb_atom_t selection = desktop.atom("_NET_SYSTEM_TRAY_S0");
    // An X11 tray announces itself by owning the selection named after its screen, here screen 0.
    // Waiting for that before Lullwick starts means the program finds a tray already running.
    ASSERT_TRUE(waitUntil([&] { return selectionOwner(desktop.connection(), selection) != 0; },
                          "tint2's tray to take its selection", 10s));

    const std::string root = home.path().toStdString();
    // Declared after the bus, the display and the folder, so it is destroyed before them.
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
    // The first screen's root is the top of the window tree, so the search covers all windows on
    // that screen.
    const xcb_window_t rootWindow =
        xcb_setup_roots_iterator(xcb_get_setup(desktop.connection())).data->root;
    ASSERT_TRUE(
        waitUntil([&] { return isEmbedded(desktop, rootWindow, lullwick.pid(), tray.pid()); },
                  "Lullwick's item inside tint2's tray", startDeadline,
                  [&] { return "stderr: " + errors(); }));
    EXPECT_EQ(errors(), "");
}

} // namespace
} // namespace lullwick::test
