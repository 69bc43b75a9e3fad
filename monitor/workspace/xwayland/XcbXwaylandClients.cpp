// SPDX-License-Identifier: GPL-3.0-or-later
#include "XcbXwaylandClients.h"

#include "monitor/workspace/x11/XcbReply.h"

#include <QSocketNotifier>
#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_set>
#include <xcb/res.h>
#include <xcb/xcbext.h>

namespace lullwick {

namespace {

// In the order of the atom members they fill.
constexpr std::array<const char*, 6> kAtomNames{"_NET_CLIENT_LIST",    "WM_PROTOCOLS",
                                                "WM_DELETE_WINDOW",    "_NET_WM_PID",
                                                "_GTK_APPLICATION_ID", "_KDE_NET_WM_DESKTOP_FILE"};

// A property holds at most this many 32-bit values for us: a client list of a million windows.
constexpr uint32_t kLongLength = 1U << 20;

// Property bytes need not end in a null, so the length bounds the search for one. Text after the
// first null is cut off, and a length of 0 gives an empty string.
QString latin1(const char* data, int length) {
    return QString::fromLatin1(data, static_cast<qsizetype>(qstrnlen(data, length)));
}

// A property that does not exist is reported with format 0, so it ends up as an empty string, like
// one whose values are not bytes.
QString text(const xcb_get_property_reply_t& property) {
    if (property.format != 8) {
        return {};
    }
    const auto* data = static_cast<const char*>(
        xcb_get_property_value(const_cast<xcb_get_property_reply_t*>(&property)));
    const int length = xcb_get_property_value_length(&property);
    return QString::fromUtf8(data, static_cast<qsizetype>(qstrnlen(data, length)));
}

} // namespace

// A connection passed in here stays the caller's: `ownedConnection_` remains null, and the
// destructor then only discards the replies it was still waiting for.
XcbXwaylandClients::XcbXwaylandClients(xcb_connection_t* connection, int screen, QObject* parent)
    : QObject(parent), connection_(connection) {
    start(screen);
}

XcbXwaylandClients::~XcbXwaylandClients() {
    // The notifier watches the connection's file descriptor, so it has to go before xcb_disconnect
    // closes that descriptor.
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
    // xcb_connect reports failure through a connection object in an error state, and that object
    // still has to be released with xcb_disconnect.
    if (connection == nullptr || xcb_connection_has_error(connection) != 0) {
        xcb_disconnect(connection);
        return nullptr;
    }
    auto clients = std::make_unique<XcbXwaylandClients>(connection, screen);
    // Ownership is handed over only now, after the constructor has run, so that the destructor
    // disconnects this connection and not one lent by a caller.
    clients->ownedConnection_ = connection;
    return clients;
}

// Sends the first batch of requests and returns without reading a reply. The rest is a chain
// driven by `readAvailable`: the last atom reply asks for the client list, and the list asks for
// the parts of each new window.
void XcbXwaylandClients::start(int screen) {
    if (connection_ == nullptr || xcb_connection_has_error(connection_) != 0) {
        lost_ = true;
        return;
    }
    auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    for (int i = 0; i < screen && screens.rem > 0; ++i) {
        xcb_screen_next(&screens);
    }
    // The screen number lies past the server's last root. With one root and screen 1, a single
    // step brings `rem` to 0, and the object counts as lost from the start.
    if (screens.rem == 0) {
        lost_ = true;
        return;
    }
    root_ = screens.data->root;
    // The extension's answer comes before the atoms' replies, so it has arrived by the time
    // they have, and reading it then takes no wait.
    xcb_prefetch_extension_data(connection_, &xcb_res_id);
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // Selected before the client list is first requested, so a change to the list after that
    // reading is announced by an event.
    xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
    for (size_t i = 0; i < kAtomNames.size(); ++i) {
        const char* name = kAtomNames.at(i);
        Pending pending;
        pending.sequence =
            xcb_intern_atom(connection_, 0, static_cast<uint16_t>(std::strlen(name)), name)
                .sequence;
        pending.kind = Pending::atom;
        // The place in `kAtomNames` travels with the request, and `handleAtom` uses it to pick the
        // member to fill.
        pending.index = static_cast<int>(i);
        expect(pending);
    }
    notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection_),
                                                  QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &XcbXwaylandClients::readAvailable);
    // Requests only sit in xcb's output buffer until a flush. Without this one the server might
    // never see them, and no reply would come to wake the notifier.
    xcb_flush(connection_);
}

// Takes in whatever has already arrived before judging, so the answer does not depend on the event
// loop having run first.
XwaylandClients::Windows XcbXwaylandClients::ofProcess(qint32 processIdentifier) {
    readAvailable();
    if (lost_) {
        return Windows::none;
    }
    // Zero and negative numbers must not reach the comparison: -1 marks an unknown process in each
    // window, so asking for -1 would match the windows nobody has identified.
    if (!listRead_ || processIdentifier <= 0) {
        return Windows::unknown;
    }
    // A desktop names a window's process by the server's word or by `_NET_WM_PID`, the
    // client's own; a window counts as the process's by either.
    return answer([processIdentifier](const Window& window) -> std::optional<bool> {
        if (window.processIdentifier == processIdentifier || window.netWmPid == processIdentifier) {
            return true;
        }
        // A differing `_NET_WM_PID` alone does not rule a window out. Asked about 100, a window
        // with server pid 200 and own pid 300 is a no, but with server pid -1 and own pid 300 it
        // stays undecided.
        if (window.isPending(owner) || window.isPending(netWmPid) || window.processIdentifier < 0) {
            // Whose it is is not known (yet): it may be this process's.
            return std::nullopt;
        }
        return false;
    });
}

XwaylandClients::Windows XcbXwaylandClients::ofAppId(const QString& appId) {
    readAvailable();
    if (lost_) {
        return Windows::none;
    }
    if (!listRead_) {
        return Windows::unknown;
    }
    // Where a compositor takes an XWayland window's app ID from.
    return answer([&appId](const Window& window) -> std::optional<bool> {
        if (window.isPending(wmClass) || window.isPending(gtkId) || window.isPending(kdeId)) {
            return std::nullopt;
        }
        // An empty app ID can only stand for windows that name neither an instance nor a class;
        // comparing it with the GTK and KDE fields would match nearly any window that lacks them.
        if (appId.isEmpty()) {
            return window.instance.isEmpty() && window.wmClass.isEmpty();
        }
        return window.instance == appId || window.wmClass == appId ||
               window.gtkApplicationId == appId || window.kdeDesktopFile == appId;
    });
}

// Combines the windows in an order of precedence that does not depend on the map's order: one
// certain match lacking the protocol decides at once, then any relevant doubt gives `unknown`,
// then `takeDelete`, and `none` if nothing matched. A matching window that takes the protocol
// beside an undecided one that lacks it gives `unknown`; if the undecided one takes it too, the
// answer is `takeDelete`.
XwaylandClients::Windows
XcbXwaylandClients::answer(const std::function<std::optional<bool>(const Window&)>& matches) const {
    Windows result = Windows::none;
    bool unsure = false;
    for (const auto& [id, window] : windows_) {
        if (window.gone) {
            continue;
        }
        // While a reading of WM_PROTOCOLS is on its way, `takesDelete` may be out of date, so even
        // a true value does not count.
        const bool mayLack = window.isPending(protocols) || !window.takesDelete;
        const std::optional<bool> match = matches(window);
        if (!match.has_value()) {
            // Only a window that may lack the protocol could change the answer.
            unsure |= mayLack;
        } else if (*match) {
            if (window.isPending(protocols)) {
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

// Must be called in the order the requests are sent, because `collectReply` looks only at the
// front of the queue. The flag makes `readAvailable` flush once after a whole round of handlers
// instead of once per request.
void XcbXwaylandClients::expect(const Pending& pending) {
    pending_.push_back(pending);
    unflushed_ = true;
}

void XcbXwaylandClients::readAvailable() {
    if (lost_) {
        return;
    }
    // Reading an event may bring replies in with it and the other way round; both are taken
    // until the socket has nothing more.
    bool progress = true;
    // The notifier reports data on the socket, not data xcb has already read into its own queues.
    // Stopping after one pass could leave an event or reply lying there until the server happened
    // to send something else.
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

// Handles the oldest outstanding reply, or returns false if it has not come. X answers requests in
// order, so when the front one is missing the later ones are not there either.
bool XcbXwaylandClients::collectReply() {
    // A copy, not a reference: the entry is popped below, and the handlers may append new requests
    // to the same queue.
    const Pending pending = pending_.front();
    void* reply = nullptr;
    xcb_generic_error_t* error = nullptr;
    if (xcb_poll_for_reply(connection_, pending.sequence, &reply, &error) == 0) {
        return false;
    }
    pending_.pop_front();
    XcbReply<void> ownedReply(reply);
    XcbReply<xcb_generic_error_t> ownedError(error);
    // A null reply is how the handlers learn that a request failed; they never see the error
    // itself.
    if (error != nullptr) {
        reply = nullptr;
    }
    switch (pending.kind) {
    case Pending::atom:
        handleAtom(pending.index, static_cast<xcb_intern_atom_reply_t*>(reply));
        break;
    case Pending::clientList:
        // Cleared before the dirty check, since `requestClientList` would otherwise take the
        // finished request for a running one and only mark the list dirty again.
        listRequested_ = false;
        listRead_ = true;
        handleClientList(static_cast<xcb_get_property_reply_t*>(reply));
        if (listDirty_) {
            listDirty_ = false;
            requestClientList();
        }
        break;
    case Pending::part:
        handlePart(pending.window, static_cast<Part>(pending.index), reply);
        break;
    }
    return true;
}

void XcbXwaylandClients::handleAtom(int index, const xcb_intern_atom_reply_t* reply) {
    // The order must match `kAtomNames`, as the index of a reply selects the target here.
    std::array<xcb_atom_t*, kAtomNames.size()> targets{&clientListAtom_,   &protocolsAtom_,
                                                       &deleteWindowAtom_, &netWmPidAtom_,
                                                       &gtkIdAtom_,        &kdeIdAtom_};
    *targets.at(static_cast<size_t>(index)) = reply != nullptr ? reply->atom : XCB_NONE;
    if (++atomsRead_ < static_cast<int>(kAtomNames.size())) {
        return;
    }
    const xcb_query_extension_reply_t* res = xcb_get_extension_data(connection_, &xcb_res_id);
    // Settled before the client list is requested, because `handleClientList` looks at it to
    // decide whether to ask for each new window's owner.
    hasXRes_ = res != nullptr && res->present != 0;
    // Without the atoms nothing can be told, and every answer stays `unknown`.
    if (std::none_of(targets.begin(), targets.end(),
                     [](const xcb_atom_t* atom) { return *atom == XCB_NONE; })) {
        requestClientList();
    }
}

void XcbXwaylandClients::handlePart(xcb_window_t id, Part part, void* reply) {
    const auto found = windows_.find(id);
    // The window left the client list while this reply was on its way.
    if (found == windows_.end()) {
        return;
    }
    Window& window = found->second;
    // A count rather than a flag: a property that changes twice in quick succession has two
    // replies coming, and the part is known only after the second, whose value overwrites the
    // first.
    --window.pending.at(part);
    if (reply == nullptr) {
        // A server without client ids leaves the process unknown; a property that cannot be
        // read means the window is gone.
        window.gone |= part != owner;
        return;
    }
    if (part == owner) {
        const auto* ids = static_cast<xcb_res_query_client_ids_reply_t*>(reply);
        for (auto it = xcb_res_query_client_ids_ids_iterator(ids); it.rem > 0;
             xcb_res_client_id_value_next(&it)) {
            if ((it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) != 0 &&
                it.data->length == 4) {
                const uint32_t pid = *xcb_res_client_id_value_value(it.data);
                // Keeps the number within the positive range of qint32, so a stored value cannot
                // be confused with the -1 that means unknown.
                if (pid > 0 && pid <= static_cast<uint32_t>(INT32_MAX)) {
                    window.processIdentifier = static_cast<qint32>(pid);
                }
            }
        }
        return;
    }
    const auto& property = *static_cast<xcb_get_property_reply_t*>(reply);
    switch (part) {
    case protocols: {
        // Starts from false so that a property that was deleted or has another type takes back an
        // earlier yes.
        window.takesDelete = false;
        if (property.type == XCB_ATOM_ATOM && property.format == 32) {
            const auto* atoms = static_cast<const xcb_atom_t*>(
                xcb_get_property_value(const_cast<xcb_get_property_reply_t*>(&property)));
            // The length is in bytes and an atom takes four: 8 bytes are two atoms.
            const int count = xcb_get_property_value_length(&property) / 4;
            for (int i = 0; i < count; ++i) {
                window.takesDelete |= atoms[i] == deleteWindowAtom_;
            }
        }
        break;
    }
    case wmClass: {
        const auto* data = static_cast<const char*>(
            xcb_get_property_value(const_cast<xcb_get_property_reply_t*>(&property)));
        const int length = property.format == 8 ? xcb_get_property_value_length(&property) : 0;
        // "instance\0class\0"
        window.instance = latin1(data, length);
        // The class starts after the instance's null. For the text above, 15 bytes long, `next` is
        // 9 and 6 bytes remain for the class. Without any null, `next` lies past the end and the
        // class is empty.
        const int next = static_cast<int>(qstrnlen(data, length)) + 1;
        window.wmClass = next < length ? latin1(data + next, length - next) : QString();
        break;
    }
    case netWmPid: {
        window.netWmPid = -1;
        if (property.type == XCB_ATOM_CARDINAL && property.format == 32 &&
            xcb_get_property_value_length(&property) == 4) {
            const uint32_t pid = *static_cast<const uint32_t*>(
                xcb_get_property_value(const_cast<xcb_get_property_reply_t*>(&property)));
            if (pid > 0 && pid <= static_cast<uint32_t>(INT32_MAX)) {
                window.netWmPid = static_cast<qint32>(pid);
            }
        }
        break;
    }
    case gtkId:
        window.gtkApplicationId = text(property);
        break;
    case kdeId:
        window.kdeDesktopFile = text(property);
        break;
    default:
        break;
    }
}

// Brings `windows_` in line with the list. A missing or mistyped list counts as empty and drops
// every window. Windows already known keep what was read of them, since their property events keep
// that current, and only new ones are asked about.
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
        // The entry has to exist before `requestPart`, which looks it up with `at` to count the
        // pending reply.
        windows_.emplace(id, Window{});
        // Changes are followed from before the first reading, so none is missed.
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(connection_, id, XCB_CW_EVENT_MASK, &mask);
        for (Part part : {protocols, wmClass, netWmPid, gtkId, kdeId}) {
            requestPart(id, part);
        }
        if (hasXRes_) {
            requestPart(id, owner);
        }
    }
}

void XcbXwaylandClients::requestClientList() {
    // At most one list request is on its way. Any number of changes meanwhile set one flag, and
    // `collectReply` then reads the list once more.
    if (listRequested_) {
        listDirty_ = true;
        return;
    }
    listRequested_ = true;
    Pending pending;
    pending.sequence =
        xcb_get_property(connection_, 0, root_, clientListAtom_, XCB_ATOM_WINDOW, 0, kLongLength)
            .sequence;
    pending.kind = Pending::clientList;
    expect(pending);
}

void XcbXwaylandClients::requestPart(xcb_window_t window, Part part) {
    Pending pending;
    pending.kind = Pending::part;
    pending.index = part;
    pending.window = window;
    if (part == owner) {
        xcb_res_client_id_spec_t spec{window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
        pending.sequence = xcb_res_query_client_ids(connection_, 1, &spec).sequence;
    } else {
        // Any type is accepted, so a property of the wrong type still comes back and the handler
        // judges it. The limit counts 32-bit units, so 256 means up to 1024 bytes.
        pending.sequence = xcb_get_property(connection_, 0, window, atomOf(part),
                                            XCB_GET_PROPERTY_TYPE_ANY, 0, 256)
                               .sequence;
    }
    expect(pending);
    ++windows_.at(window).pending.at(part);
}

// WM_CLASS has an atom predefined by the protocol, so it is not among the interned ones. `owner`
// comes from the X-Resource extension, not from a property, and has no atom.
xcb_atom_t XcbXwaylandClients::atomOf(Part part) const {
    switch (part) {
    case protocols:
        return protocolsAtom_;
    case wmClass:
        return XCB_ATOM_WM_CLASS;
    case netWmPid:
        return netWmPidAtom_;
    case gtkId:
        return gtkIdAtom_;
    case kdeId:
        return kdeIdAtom_;
    default:
        return XCB_NONE;
    }
}

void XcbXwaylandClients::handleEvent(const xcb_generic_event_t& event) {
    // The top bit only marks events sent by another client, so it is masked off. Errors of
    // requests without a reply, such as selecting events on a window already gone, also arrive
    // here with type 0 and are ignored.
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
    if (found == windows_.end() || found->second.gone || notify.atom == XCB_NONE) {
        return;
    }
    for (Part part : {protocols, wmClass, netWmPid, gtkId, kdeId}) {
        if (notify.atom == atomOf(part)) {
            // A deleted property is announced by the same event; reading it again then finds
            // nothing and clears the stored value.
            requestPart(notify.window, part);
        }
    }
}

void XcbXwaylandClients::lose() {
    // XWayland went away, and its clients with it: no window of theirs is left to protect.
    lost_ = true;
    notifier_.reset();
    // Dropped without discarding them one by one: the connection has failed, so no reply can come.
    // The destructor skips its discarding for the same reason.
    pending_.clear();
    windows_.clear();
}

} // namespace lullwick
