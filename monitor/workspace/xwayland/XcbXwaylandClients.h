// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "XwaylandClients.h"

#include <QObject>
#include <deque>
#include <memory>
#include <unordered_map>
#include <xcb/xcb.h>

class QSocketNotifier;

namespace lullwick {

/// The session's XWayland, watched over an xcb connection of its own: the clients in
/// `_NET_CLIENT_LIST`, each one's WM_PROTOCOLS and WM_CLASS (followed through PropertyNotify)
/// and its process from the X-Resource extension, which the server vouches for. Requests are
/// sent in batches and their replies collected as the socket brings them, on the event loop;
/// nothing ever waits for the server. An answer is `unknown` before the first reading, and
/// while a reply that could change it is on its way: about the windows of the process, or
/// about a new window whose process is not known yet. A client list being read again holds
/// nothing back; the windows known from the last one stay as they were until it comes.
class XcbXwaylandClients final : public QObject, public XwaylandClients {
    Q_OBJECT
public:
    /// Watches the server on `connection`, which must outlive it, from its `screen`.
    XcbXwaylandClients(xcb_connection_t* connection, int screen, QObject* parent = nullptr);
    ~XcbXwaylandClients() override;

    /// The X server on `display` (as in $DISPLAY); null when it cannot be reached.
    static std::unique_ptr<XcbXwaylandClients> connectTo(const QString& display);

    Windows ofProcess(qint32 processIdentifier) override;
    Windows ofClass(const QString& name) override;

private:
    struct Window {
        /// -1 while not known, or when the server does not tell.
        qint32 processIdentifier = -1;
        bool takesDelete = false;
        QString instance;
        QString wmClass;
        /// Replies about it still on their way: while one is, that part is not known.
        int protocolsPending = 0;
        int classPending = 0;
        bool ownerPending = false;
        /// The server answered that it is gone.
        bool gone = false;
    };
    struct Pending {
        enum Kind { atom, clientList, protocols, wmClass, owner };
        unsigned int sequence;
        Kind kind;
        xcb_window_t window;
    };

    void start(int screen);
    void readAvailable();
    void handleEvent(const xcb_generic_event_t& event);
    bool collectReply();
    void handleReply(const Pending& pending, void* reply, bool failed);
    void handleClientList(const xcb_get_property_reply_t* reply);
    void expect(unsigned int sequence, Pending::Kind kind, xcb_window_t window = XCB_NONE);
    void requestClientList();
    void requestProtocols(xcb_window_t window);
    void requestClass(xcb_window_t window);
    void lose();

    xcb_connection_t* connection_;
    xcb_connection_t* ownedConnection_ = nullptr;
    std::unique_ptr<QSocketNotifier> notifier_;
    xcb_window_t root_ = XCB_NONE;
    xcb_atom_t clientListAtom_ = XCB_NONE;
    xcb_atom_t protocolsAtom_ = XCB_NONE;
    xcb_atom_t deleteWindowAtom_ = XCB_NONE;
    int atomsPending_ = 0;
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
