// SPDX-License-Identifier: GPL-3.0-or-later
#include "XcbXwaylandClients.h"

#include "monitor/workspace/x11/XcbReply.h"

#include <QSocketNotifier>
#include <array>
#include <cstring>
#include <unordered_set>
#include <xcb/res.h>
#include <xcb/xcbext.h>

namespace lullwick {

namespace {

constexpr std::array<const char*, 3> kAtomNames{"_NET_CLIENT_LIST", "WM_PROTOCOLS",
                                                "WM_DELETE_WINDOW"};

// A property holds at most this many 32-bit values for us: a client list of a million windows.
constexpr uint32_t kLongLength = 1U << 20;

QString latin1(const char* data, int length) {
    return QString::fromLatin1(data, static_cast<qsizetype>(qstrnlen(data, length)));
}

} // namespace

XcbXwaylandClients::XcbXwaylandClients(xcb_connection_t* connection, int screen, QObject* parent)
    : QObject(parent), connection_(connection) {
    start(screen);
}

XcbXwaylandClients::~XcbXwaylandClients() {
    notifier_.reset();
    if (!lost_) {
        // Replies still on their way are nobody's now.
        for (const Pending& pending : pending_) {
            xcb_discard_reply(connection_, pending.sequence);
        }
    }
    if (ownedConnection_ != nullptr) {
        xcb_disconnect(ownedConnection_);
    }
}

std::unique_ptr<XcbXwaylandClients> XcbXwaylandClients::connectTo(const QString& display) {
    if (display.isEmpty()) {
        return nullptr;
    }
    int screen = 0;
    // A local server answers the connection setup at once; it is the only wait there is.
    xcb_connection_t* connection = xcb_connect(display.toLocal8Bit().constData(), &screen);
    if (connection == nullptr || xcb_connection_has_error(connection) != 0) {
        xcb_disconnect(connection);
        return nullptr;
    }
    auto clients = std::make_unique<XcbXwaylandClients>(connection, screen);
    clients->ownedConnection_ = connection;
    return clients;
}

void XcbXwaylandClients::start(int screen) {
    if (connection_ == nullptr || xcb_connection_has_error(connection_) != 0) {
        lost_ = true;
        return;
    }
    auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    for (int i = 0; i < screen && screens.rem > 0; ++i) {
        xcb_screen_next(&screens);
    }
    if (screens.rem == 0) {
        lost_ = true;
        return;
    }
    root_ = screens.data->root;
    // The extension's answer comes before the atoms' replies, so it has arrived by the time
    // they have, and reading it then takes no wait.
    xcb_prefetch_extension_data(connection_, &xcb_res_id);
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
    for (size_t i = 0; i < kAtomNames.size(); ++i) {
        const char* name = kAtomNames.at(i);
        expect(xcb_intern_atom(connection_, 0, static_cast<uint16_t>(std::strlen(name)), name)
                   .sequence,
               Pending::atom, static_cast<xcb_window_t>(i));
        ++atomsPending_;
    }
    notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection_),
                                                  QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &XcbXwaylandClients::readAvailable);
    xcb_flush(connection_);
}

XwaylandClients::Windows XcbXwaylandClients::ofProcess(qint32 processIdentifier) {
    readAvailable();
    if (lost_) {
        return Windows::none;
    }
    if (!listRead_ || processIdentifier <= 0) {
        return Windows::unknown;
    }
    Windows result = Windows::none;
    bool unsure = false;
    for (const auto& [id, window] : windows_) {
        if (window.gone) {
            continue;
        }
        if (window.ownerPending || window.processIdentifier < 0) {
            // A window whose process is not known (yet) may be this process's.
            unsure |= window.ownerPending || window.protocolsPending > 0 || !window.takesDelete;
        } else if (window.processIdentifier == processIdentifier) {
            if (window.protocolsPending > 0) {
                unsure = true;
            } else if (!window.takesDelete) {
                return Windows::lackDelete;
            } else {
                result = Windows::takeDelete;
            }
        }
    }
    return unsure ? Windows::unknown : result;
}

XwaylandClients::Windows XcbXwaylandClients::ofClass(const QString& name) {
    readAvailable();
    if (lost_) {
        return Windows::none;
    }
    if (!listRead_) {
        return Windows::unknown;
    }
    Windows result = Windows::none;
    bool unsure = false;
    for (const auto& [id, window] : windows_) {
        if (window.gone) {
            continue;
        }
        if (window.classPending > 0) {
            unsure = true;
        } else if (window.instance == name || window.wmClass == name) {
            if (window.protocolsPending > 0) {
                unsure = true;
            } else if (!window.takesDelete) {
                return Windows::lackDelete;
            } else {
                result = Windows::takeDelete;
            }
        }
    }
    return unsure ? Windows::unknown : result;
}

void XcbXwaylandClients::expect(unsigned int sequence, Pending::Kind kind, xcb_window_t window) {
    pending_.push_back({sequence, kind, window});
    unflushed_ = true;
}

void XcbXwaylandClients::readAvailable() {
    if (lost_) {
        return;
    }
    // Reading an event may bring replies in with it and the other way round; both are taken
    // until the socket has nothing more.
    bool progress = true;
    while (progress) {
        progress = false;
        while (XcbReply<xcb_generic_event_t> event{xcb_poll_for_event(connection_)}) {
            handleEvent(*event);
            progress = true;
        }
        while (!pending_.empty() && collectReply()) {
            progress = true;
        }
    }
    if (xcb_connection_has_error(connection_) != 0) {
        lose();
        return;
    }
    if (unflushed_) {
        unflushed_ = false;
        xcb_flush(connection_);
    }
}

bool XcbXwaylandClients::collectReply() {
    const Pending pending = pending_.front();
    void* reply = nullptr;
    xcb_generic_error_t* error = nullptr;
    if (xcb_poll_for_reply(connection_, pending.sequence, &reply, &error) == 0) {
        return false;
    }
    pending_.pop_front();
    XcbReply<void> ownedReply(reply);
    XcbReply<xcb_generic_error_t> ownedError(error);
    handleReply(pending, reply, error != nullptr || reply == nullptr);
    return true;
}

void XcbXwaylandClients::handleReply(const Pending& pending, void* reply, bool failed) {
    if (pending.kind == Pending::atom) {
        const xcb_atom_t atom =
            failed ? XCB_NONE : static_cast<xcb_intern_atom_reply_t*>(reply)->atom;
        std::array<xcb_atom_t*, 3> targets{&clientListAtom_, &protocolsAtom_, &deleteWindowAtom_};
        *targets.at(pending.window) = atom;
        if (--atomsPending_ == 0) {
            const xcb_query_extension_reply_t* res =
                xcb_get_extension_data(connection_, &xcb_res_id);
            hasXRes_ = res != nullptr && res->present != 0;
            // Without the atoms nothing can be told, and every answer stays `unknown`.
            if (clientListAtom_ != XCB_NONE && protocolsAtom_ != XCB_NONE &&
                deleteWindowAtom_ != XCB_NONE) {
                requestClientList();
            }
        }
        return;
    }
    if (pending.kind == Pending::clientList) {
        listRequested_ = false;
        listRead_ = true;
        handleClientList(failed ? nullptr : static_cast<xcb_get_property_reply_t*>(reply));
        if (listDirty_) {
            listDirty_ = false;
            requestClientList();
        }
        return;
    }
    const auto found = windows_.find(pending.window);
    if (found == windows_.end()) {
        return;
    }
    Window& window = found->second;
    switch (pending.kind) {
    case Pending::protocols:
        --window.protocolsPending;
        break;
    case Pending::wmClass:
        --window.classPending;
        break;
    default:
        window.ownerPending = false;
        break;
    }
    if (failed) {
        window.gone = true;
        return;
    }
    switch (pending.kind) {
    case Pending::protocols: {
        const auto* property = static_cast<xcb_get_property_reply_t*>(reply);
        window.takesDelete = false;
        if (property->type == XCB_ATOM_ATOM && property->format == 32) {
            const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(property));
            const int count = xcb_get_property_value_length(property) / 4;
            for (int i = 0; i < count; ++i) {
                window.takesDelete |= atoms[i] == deleteWindowAtom_;
            }
        }
        break;
    }
    case Pending::wmClass: {
        const auto* property = static_cast<xcb_get_property_reply_t*>(reply);
        const auto* data = static_cast<const char*>(xcb_get_property_value(property));
        const int length = property->format == 8 ? xcb_get_property_value_length(property) : 0;
        // "instance\0class\0"
        window.instance = latin1(data, length);
        const int next = static_cast<int>(qstrnlen(data, length)) + 1;
        window.wmClass = next < length ? latin1(data + next, length - next) : QString();
        break;
    }
    case Pending::owner: {
        const auto* owner = static_cast<xcb_res_query_client_ids_reply_t*>(reply);
        for (auto it = xcb_res_query_client_ids_ids_iterator(owner); it.rem > 0;
             xcb_res_client_id_value_next(&it)) {
            if ((it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) != 0 &&
                it.data->length == 4) {
                const uint32_t pid = *xcb_res_client_id_value_value(it.data);
                if (pid > 0 && pid <= static_cast<uint32_t>(INT32_MAX)) {
                    window.processIdentifier = static_cast<qint32>(pid);
                }
            }
        }
        break;
    }
    default:
        break;
    }
}

void XcbXwaylandClients::handleClientList(const xcb_get_property_reply_t* reply) {
    std::unordered_set<xcb_window_t> listed;
    if (reply != nullptr && reply->type == XCB_ATOM_WINDOW && reply->format == 32) {
        const auto* ids = static_cast<const xcb_window_t*>(
            xcb_get_property_value(const_cast<xcb_get_property_reply_t*>(reply)));
        const int count = xcb_get_property_value_length(reply) / 4;
        listed.insert(ids, ids + count);
    }
    std::erase_if(windows_, [&](const auto& entry) { return !listed.contains(entry.first); });
    for (xcb_window_t id : listed) {
        if (windows_.contains(id)) {
            continue;
        }
        windows_.emplace(id, Window{});
        // Changes are followed from before the first reading, so none is missed.
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(connection_, id, XCB_CW_EVENT_MASK, &mask);
        requestProtocols(id);
        requestClass(id);
        if (hasXRes_) {
            xcb_res_client_id_spec_t spec{id, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
            expect(xcb_res_query_client_ids(connection_, 1, &spec).sequence, Pending::owner, id);
            windows_.at(id).ownerPending = true;
        }
    }
}

void XcbXwaylandClients::requestClientList() {
    if (listRequested_) {
        listDirty_ = true;
        return;
    }
    listRequested_ = true;
    expect(xcb_get_property(connection_, 0, root_, clientListAtom_, XCB_ATOM_WINDOW, 0, kLongLength)
               .sequence,
           Pending::clientList);
}

void XcbXwaylandClients::requestProtocols(xcb_window_t window) {
    expect(xcb_get_property(connection_, 0, window, protocolsAtom_, XCB_ATOM_ATOM, 0, 64).sequence,
           Pending::protocols, window);
    ++windows_.at(window).protocolsPending;
}

void XcbXwaylandClients::requestClass(xcb_window_t window) {
    expect(xcb_get_property(connection_, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256)
               .sequence,
           Pending::wmClass, window);
    ++windows_.at(window).classPending;
}

void XcbXwaylandClients::handleEvent(const xcb_generic_event_t& event) {
    if ((event.response_type & 0x7f) != XCB_PROPERTY_NOTIFY) {
        return;
    }
    const auto& notify = reinterpret_cast<const xcb_property_notify_event_t&>(event);
    if (notify.window == root_) {
        if (notify.atom == clientListAtom_ && clientListAtom_ != XCB_NONE) {
            requestClientList();
        }
        return;
    }
    const auto found = windows_.find(notify.window);
    if (found == windows_.end() || found->second.gone) {
        return;
    }
    if (notify.atom == protocolsAtom_) {
        requestProtocols(notify.window);
    } else if (notify.atom == XCB_ATOM_WM_CLASS) {
        requestClass(notify.window);
    }
}

void XcbXwaylandClients::lose() {
    // XWayland went away, and its clients with it: no window of theirs is left to protect.
    lost_ = true;
    notifier_.reset();
    pending_.clear();
    windows_.clear();
}

} // namespace lullwick
