// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "XwaylandClients.h"

#include <QObject>
#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <xcb/xcb.h>

class QSocketNotifier;

namespace lullwick {

/// The session's XWayland, watched over an xcb connection of its own: the clients in
/// `_NET_CLIENT_LIST`, each one's WM_PROTOCOLS, its process (from the X-Resource extension,
/// which the server vouches for, and its own `_NET_WM_PID`) and what compositors take its app
/// ID from (WM_CLASS, `_GTK_APPLICATION_ID`, `_KDE_NET_WM_DESKTOP_FILE`), followed through
/// PropertyNotify.
///
/// Requests are sent in batches and their replies collected as the socket brings them, on the
/// event loop; nothing ever waits for the server. An answer is `unknown` before the first
/// reading, and while a reply that could change it is on its way: about the windows of the
/// process, or about a new window whose process is not known yet. A client list being read
/// again holds nothing back; the windows known from the last one stay until it comes.
class XcbXwaylandClients final : public QObject, public XwaylandClients {
    Q_OBJECT
public:
    /// Watches the server on `connection`, which must outlive it, from its `screen`.
    XcbXwaylandClients(xcb_connection_t* connection, int screen, QObject* parent = nullptr);
    ~XcbXwaylandClients() override;

    /// The X server on `display` (as in $DISPLAY); null when it cannot be reached.
    static std::unique_ptr<XcbXwaylandClients> connectTo(const QString& display);

    Windows ofProcess(qint32 processIdentifier) override;
    Windows ofAppId(const QString& appId) override;
    bool isLost() const override { return lost_; }

private:
    /// What is read of each window.
    enum Part { protocols, wmClass, netWmPid, gtkId, kdeId, owner, partCount };
    struct Window {
        /// The server's word; -1 while not known, or when the server does not tell.
        qint32 processIdentifier = -1;
        /// The client's own word; -1 when it gives none.
        qint32 netWmPid = -1;
        bool takesDelete = false;
        QString instance;
        QString wmClass;
        QString gtkApplicationId;
        QString kdeDesktopFile;
        /// Replies about each part still on their way: while one is, that part is not known.
        std::array<int, partCount> pending{};
        /// The server answered that it is gone.
        bool gone = false;

        bool isPending(Part part) const { return pending.at(part) > 0; }
    };
    struct Pending {
        enum Kind { atom, clientList, part };
        unsigned int sequence = 0;
        Kind kind = atom;
        /// The atom's place, or the part.
        int index = 0;
        xcb_window_t window = XCB_NONE;
    };

    void start(int screen);
    void readAvailable();
    void handleEvent(const xcb_generic_event_t& event);
    bool collectReply();
    void handleAtom(int index, const xcb_intern_atom_reply_t* reply);
    void handlePart(xcb_window_t id, Part part, void* reply);
    void handleClientList(const xcb_get_property_reply_t* reply);
    void expect(const Pending& pending);
    void requestClientList();
    void requestPart(xcb_window_t window, Part part);
    xcb_atom_t atomOf(Part part) const;
    /// Over the windows: whether each is one asked about (none: it may be, not known yet).
    Windows answer(const std::function<std::optional<bool>(const Window&)>& matches) const;
    void lose();

    xcb_connection_t* connection_;
    xcb_connection_t* ownedConnection_ = nullptr;
    std::unique_ptr<QSocketNotifier> notifier_;
    xcb_window_t root_ = XCB_NONE;
    xcb_atom_t clientListAtom_ = XCB_NONE;
    xcb_atom_t protocolsAtom_ = XCB_NONE;
    xcb_atom_t deleteWindowAtom_ = XCB_NONE;
    xcb_atom_t netWmPidAtom_ = XCB_NONE;
    xcb_atom_t gtkIdAtom_ = XCB_NONE;
    xcb_atom_t kdeIdAtom_ = XCB_NONE;
    int atomsRead_ = 0;
    bool hasXRes_ = false;
    bool listRequested_ = false;
    bool listDirty_ = false;
    bool listRead_ = false;
    bool lost_ = false;
    bool unflushed_ = false;
    std::deque<Pending> pending_;
    std::unordered_map<xcb_window_t, Window> windows_;
};

} // namespace lullwick
