// SPDX-License-Identifier: GPL-3.0-or-later
#include "X11Workspace.h"

#include "XcbRequest.h"
#include "monitor/workspace/catalog/LocalDesktop.h"
#include "monitor/workspace/model/AppIdentity.h"

#include <QAbstractEventDispatcher>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>
#include <span>
#include <sys/epoll.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <utility>
#include <xcb/res.h>
#include <xcb/xcb_icccm.h>

namespace lullwick {

namespace {

// Several passes may be needed when a pass learns of new windows; past this, the rest waits
// for the next turn of the loop so a flood of events cannot hold the main thread.
constexpr int kMaxPassesPerUpdate = 4;
// A pass reads at most this many windows, so that its requests fit in the socket and sending
// them never waits for the server (xcb reads answers one by one while it waits).
constexpr std::size_t kMaxWindowsPerPass = 256;
// The X server writes each answer to the socket by itself while the socket has room, and the
// kernel charges every such write to the reader. Left unread for a moment, the answers of a
// large pass pile up in the server, which then sends them in a few large writes.
constexpr qsizetype kPileUpAbove = 256;
constexpr std::chrono::microseconds kPileUpPerRequest{3};
constexpr std::chrono::milliseconds kMaxPileUp{20};
// The reports wait for windows still being read, but for at most this many passes in a row.
constexpr int kMaxHeldPasses = 16;
// A window that opens alone is read in one step: asking first which properties it has would
// cost a round trip, and so a wake-up, to save a few small requests. Windows that come in a
// crowd (a desktop read at the start, a session restored) ask first.
constexpr qsizetype kMaxOneStepReads = 4;
// A window opening or closing reaches us as a few bursts of events over some milliseconds (the
// client, then the window manager's list and focus), and over up to about 90 of them from
// openbox busy with 2,000 windows, whose restacking comes that long before its list; read once
// the bursts are over. A settle that ends between them costs a wake-up for nothing and a second
// settle. Meanwhile the loop wakes for Qt's own events of the same bursts, and each such turn
// sends what they ask for.
constexpr std::chrono::milliseconds kSettle{100};
// Property changes tell which parts of a window to read again; structure events are needed for
// DestroyNotify, which removes the window's record.
constexpr uint32_t kClientEventMask =
    XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;

using ResVersionRequest = XcbRequest<xcb_res_query_version_reply_t, xcb_res_query_version_cookie_t,
                                     xcb_res_query_version_reply>;

// One byte less than the buffer is offered, so the zeroed last byte ends the name even if it was
// cut. A failure gives an empty name, which `isThisMachine` matches with no host.
QString hostNameOfThisMachine() {
    char buffer[256] = {};
    if (gethostname(buffer, sizeof buffer - 1) != 0) {
        return {};
    }
    return QString::fromLocal8Bit(buffer);
}

// A property read: the whole value, of the given type (any type by default).
XcbPropertyRequest readProperty(XcbRequests& requests, xcb_window_t window, xcb_atom_t property,
                                xcb_atom_t type = XCB_GET_PROPERTY_TYPE_ANY,
                                uint32_t length = UINT32_MAX) {
    // The 0 after the connection is the delete flag, so reading leaves the property in place. The
    // length counts 32-bit units, not bytes: 1 fetches a single window or number, 2048 fetches at
    // most 8192 bytes.
    return {requests,
            xcb_get_property(requests.connection(), 0, window, property, type, 0, length)};
}

// The 32-bit values of a property of `type`; none when it has another type or format, as the
// EWMH and ICCCM helpers read them. They live as long as the reply.
std::span<const uint32_t> values32(const xcb_get_property_reply_t* reply, xcb_atom_t type) {
    if (reply == nullptr || reply->type != type || reply->format != 32) {
        return {};
    }
    const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
    return {data, static_cast<std::size_t>(xcb_get_property_value_length(reply) / 4)};
}

// A property of exactly one 32-bit value of `type`.
std::optional<uint32_t> single32(const xcb_get_property_reply_t* reply, xcb_atom_t type) {
    const std::span<const uint32_t> values = values32(reply, type);
    if (values.size() != 1) {
        return std::nullopt;
    }
    return values.front();
}

QString fromLatin1Buffer(const char* data, int length) {
    if (data == nullptr || length <= 0) {
        return {};
    }
    // The text ends at the first NUL or at `length`, whichever comes first, so data without a
    // terminator is never read past its end.
    return QString::fromLatin1(data, static_cast<qsizetype>(strnlen(data, length)));
}

// A UTF-8 string property; empty for another format.
QString utf8String(const xcb_get_property_reply_t* reply) {
    if (reply == nullptr || reply->format != 8) {
        return {};
    }
    const auto* data = static_cast<const char*>(xcb_get_property_value(reply));
    int length = xcb_get_property_value_length(reply);
    // Some clients count the terminating NUL in the property.
    while (length > 0 && data[length - 1] == '\0') {
        --length;
    }
    return QString::fromUtf8(data, length);
}

// How many windows two runs of the same length share at their start (or end): a block at a
// time, as compared one by one the list of a crowded desktop would cost more than all else a
// window's opening asks.
std::size_t commonRun(std::span<const xcb_window_t> a, std::span<const xcb_window_t> b,
                      bool fromStart) {
    constexpr std::size_t kBlock = 64;
    const std::size_t n = a.size();
    std::size_t run = 0;
    const auto at = [&](std::size_t shared, std::size_t length) {
        return fromStart ? shared : n - shared - length;
    };
    while (run + kBlock <= n && std::memcmp(a.data() + at(run, kBlock), b.data() + at(run, kBlock),
                                            kBlock * sizeof(xcb_window_t)) == 0) {
        run += kBlock;
    }
    while (run < n && a[at(run, 1)] == b[at(run, 1)]) {
        ++run;
    }
    return run;
}

} // namespace

// The requests for one window sent in a pass, answered after the whole batch went out.
struct X11Workspace::WindowRead {
    xcb_window_t window = XCB_NONE;
    quint32 parts = 0;
    XcbPropertyNamesRequest names;
    XcbPropertyRequest type;
    XcbPropertyRequest state;
    XcbPropertyRequest protocols;
    XcbPropertyRequest transient;
    XcbPropertyRequest wmClass;
    XcbPropertyRequest gtkId;
    XcbPropertyRequest kdeId;
    XcbPropertyRequest machine;
    XcbPropertyRequest netWmPid;

    // The request sent last; null when none was.
    XcbPropertyRequest* lastSent() {
        for (XcbPropertyRequest* request : {&netWmPid, &kdeId, &gtkId, &machine, &wmClass,
                                            &transient, &protocols, &state, &type}) {
            if (request->isSent()) {
                return request;
            }
        }
        return nullptr;
    }

    // True once the last answer for this window is in; true when nothing was sent.
    bool answered() {
        // The names are asked alone.
        if (names.isSent()) {
            return names.poll();
        }
        XcbPropertyRequest* last = lastSent();
        return last == nullptr || last->poll();
    }

    bool sentAnything() { return names.isSent() || lastSent() != nullptr; }
};

// One batch of requests on its way: sent at once, applied once every answer is in.
struct X11Workspace::Pass {
    XcbPropertyRequest list;
    XcbPropertyRequest active;
    XcbPropertyRequest activeTransient;
    std::vector<WindowRead> reads;
    XcbClientIdsRequest owners;
    // Some of its windows are read for the first time.
    bool firstReads = false;
    // How many requests it sent.
    qsizetype requests = 0;

    // True once every answer is in; reads only what already arrived. The server answers in
    // order, so the last request's answer tells.
    bool answered() {
        if (owners.isSent()) {
            return owners.poll();
        }
        for (auto read = reads.rbegin(); read != reads.rend(); ++read) {
            if (read->sentAnything()) {
                return read->answered();
            }
        }
        for (XcbPropertyRequest* request : {&activeTransient, &active, &list}) {
            if (request->isSent()) {
                return request->poll();
            }
        }
        return true;
    }
};

X11Workspace::X11Workspace(xcb_connection_t* connection, int screenNumber,
                           const DesktopEntryCatalog& catalog,
                           std::optional<QString> ownBundleIdentifier, QObject* parent)
    : Workspace(parent), connection_(connection), requests_(connection),
      screenNumber_(screenNumber), catalog_(catalog),
      ownBundleIdentifier_(std::move(ownBundleIdentifier)), ownProcess_(getpid()),
      hostName_(hostNameOfThisMachine()), model_(*this, ownProcess_) {
    settle_.setSingleShot(true);
    settle_.setInterval(kSettle);
    connect(&settle_, &QTimer::timeout, this, &X11Workspace::onSettled);
    connect(&model_, &InstanceModel::processEnded, this, &X11Workspace::onProcessEnded);
    connect(&model_, &InstanceModel::applicationDeactivated, this,
            &Workspace::applicationDeactivated);
    connect(&model_, &InstanceModel::applicationTerminated, this,
            &Workspace::applicationTerminated);
    connect(&model_, &InstanceModel::applicationLaunched, this, &Workspace::applicationLaunched);
    connect(&model_, &InstanceModel::runningApplicationsChanged, this,
            &Workspace::runningApplicationsChanged);
    start();
}

X11Workspace::~X11Workspace() {
    QObject::disconnect(aboutToBlock_);
    // Its unread answers are discarded on the connection, which must still be open.
    pass_.reset();
    notifier_.reset();
    if (watchFd_ >= 0) {
        ::close(watchFd_);
    }
    if (ewmhReady_) {
        xcb_ewmh_connection_wipe(&ewmh_);
    }
    if (ownedConnection_ != nullptr) {
        xcb_disconnect(ownedConnection_);
    }
}

std::unique_ptr<X11Workspace>
X11Workspace::connectToDefaultDisplay(const DesktopEntryCatalog& catalog,
                                      std::optional<QString> ownBundleIdentifier) {
    int screen = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screen);
    // `xcb_connect` reports failure through an error state on the object it returns, and that
    // object still has to be released with `xcb_disconnect`.
    if (connection == nullptr || xcb_connection_has_error(connection) != 0) {
        xcb_disconnect(connection);
        return nullptr;
    }
    auto workspace =
        std::make_unique<X11Workspace>(connection, screen, catalog, std::move(ownBundleIdentifier));
    // Only a connection opened here is closed by the destructor. One handed directly to the
    // constructor remains the caller's to close, and must outlive the workspace.
    workspace->ownedConnection_ = connection;
    return workspace;
}

void X11Workspace::start() {
    if (connection_ == nullptr || xcb_connection_has_error(connection_) != 0) {
        lost_ = true;
        QTimer::singleShot(0, this, [this] { emit connectionLost(); });
        return;
    }
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    resourceMask_ = setup->resource_id_mask;
    auto screens = xcb_setup_roots_iterator(setup);
    for (int i = 0; i < screenNumber_ && screens.rem > 0; ++i) {
        xcb_screen_next(&screens);
    }
    if (screens.rem == 0) {
        lost_ = true;
        QTimer::singleShot(0, this, [this] { emit connectionLost(); });
        return;
    }
    root_ = screens.data->root;

    // One batch: the EWMH atoms, ours, the root's event mask and the X-Resource version. The
    // EWMH helper hides how many atoms it asks for; the sequence numbers of what follows tell.
    xcb_intern_atom_cookie_t* ewmhCookies = xcb_ewmh_init_atoms(connection_, &ewmh_);
    requests_.sent(ewmhCookies[0].sequence);
    auto intern = [this](const char* name) {
        return XcbAtomRequest(
            requests_,
            xcb_intern_atom(connection_, 0, static_cast<uint16_t>(std::strlen(name)), name));
    };
    XcbAtomRequest gtkAtom = intern("_GTK_APPLICATION_ID");
    XcbAtomRequest kdeAtom = intern("_KDE_NET_WM_DESKTOP_FILE");
    XcbAtomRequest deleteAtom = intern("WM_DELETE_WINDOW");
    XcbAtomRequest changeStateAtom = intern("WM_CHANGE_STATE");
    const uint32_t rootMask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    requests_.post(xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &rootMask));
    const xcb_query_extension_reply_t* res = xcb_get_extension_data(connection_, &xcb_res_id);
    ResVersionRequest version;
    if (res != nullptr && res->present != 0) {
        version = ResVersionRequest(requests_, xcb_res_query_version(connection_, 1, 2));
    }

    xcb_generic_error_t* error = nullptr;
    ewmhReady_ = xcb_ewmh_init_atoms_replies(&ewmh_, ewmhCookies, &error) != 0;
    XcbReply<xcb_generic_error_t> ewmhError(error);
    auto atomOf = [](XcbAtomRequest& request) -> xcb_atom_t {
        const xcb_intern_atom_reply_t* reply = request.get();
        return reply != nullptr ? reply->atom : XCB_NONE;
    };
    gtkApplicationIdAtom_ = atomOf(gtkAtom);
    kdeDesktopFileAtom_ = atomOf(kdeAtom);
    deleteWindowAtom_ = atomOf(deleteAtom);
    changeStateAtom_ = atomOf(changeStateAtom);
    // Client PIDs came with version 1.2.
    if (const xcb_res_query_version_reply_t* v = version.get()) {
        hasXRes_ = v->server_major > 1 || (v->server_major == 1 && v->server_minor >= 2);
    }
    if (!checkConnection() || !ewmhReady_) {
        if (!lost_) {
            lost_ = true;
            QTimer::singleShot(0, this, [this] { emit connectionLost(); });
        }
        return;
    }

    // The socket is watched through an epoll set of its own: turning a notifier off and on
    // again wakes the event loop each time, while changing what the set waits for does not.
    const int socket = xcb_get_file_descriptor(connection_);
    watchFd_ = epoll_create1(EPOLL_CLOEXEC);
    epoll_event watch{};
    watch.events = static_cast<uint32_t>(EPOLLIN);
    watch.data.fd = socket;
    if (watchFd_ >= 0 && epoll_ctl(watchFd_, EPOLL_CTL_ADD, socket, &watch) != 0) {
        ::close(watchFd_);
        watchFd_ = -1;
    }
    notifier_ =
        std::make_unique<QSocketNotifier>(watchFd_ >= 0 ? watchFd_ : socket, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &X11Workspace::onSocketReadable);
    pileUp_.setSingleShot(true);
    connect(&pileUp_, &QTimer::timeout, this, [this] {
        // A settle still running opens the socket itself when it is over.
        if (!lost_ && !settle_.isActive()) {
            setWatching(true);
        }
        update();
    });
    if (auto* dispatcher = QAbstractEventDispatcher::instance(thread())) {
        aboutToBlock_ = connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                                &X11Workspace::onAboutToBlock);
    }
    // Ask now; the apps are listed, and reported as launched, once the answers are in.
    update();
}

QList<RunningApplicationPtr> X11Workspace::runningApplications() const {
    return model_.runningApplications();
}

// A window can be in `_NET_CLIENT_LIST` and still be unknown here: its record is made in one pass
// and its properties are applied in a later one.
bool X11Workspace::knowsWindow(xcb_window_t window) const {
    const auto found = windows_.find(window);
    return found != windows_.end() && found->second.known;
}

std::optional<QString> X11Workspace::applicationLocation(const QString& bundleIdentifier) const {
    return LocalDesktop::applicationLocation(catalog_, bundleIdentifier);
}

QString X11Workspace::iconForFile(const QString& path) const {
    return LocalDesktop::iconForFile(catalog_, path);
}

std::optional<quint64> X11Workspace::memoryFootprint(qint32 processIdentifier) const {
    return LocalDesktop::memoryFootprint(processIdentifier);
}

QList<qint32> X11Workspace::childProcessIdentifiers(qint32 processIdentifier) const {
    return LocalDesktop::childProcessIdentifiers(processIdentifier);
}

void X11Workspace::onSocketReadable() {
    if (!watching_) {
        // Unwatched, the socket still reports a broken connection, and a turn of the loop that
        // began before the watch went off may still bring its news: it is read either way.
        drainEvents(true);
        return;
    }
    if (pass_ != nullptr) {
        // Most likely the answers of the pass on its way: taken at once, with no settle.
        drainEvents(true);
        update();
        return;
    }
    settleSoon();
}

void X11Workspace::settleSoon() {
    if (lost_ || settle_.isActive()) {
        return;
    }
    // Whatever else comes meanwhile waits in the socket and wakes nobody.
    setWatching(false);
    settle_.start();
}

void X11Workspace::onSettled() {
    // During a pile-up the socket stays unread; its end reads it and updates.
    if (lost_ || pileUp_.isActive()) {
        return;
    }
    setWatching(true);
    drainEvents(true);
    update();
}

void X11Workspace::setWatching(bool on) {
    if (on == watching_ || lost_) {
        return;
    }
    watching_ = on;
    if (watchFd_ < 0) {
        notifier_->setEnabled(on);
        return;
    }
    epoll_event watch{};
    watch.events = on ? static_cast<uint32_t>(EPOLLIN) : 0U;
    watch.data.fd = xcb_get_file_descriptor(connection_);
    epoll_ctl(watchFd_, EPOLL_CTL_MOD, watch.data.fd, &watch);
}

bool X11Workspace::requestUpdate() {
    if (lost_) {
        return false;
    }
    // The list is asked for again: whatever the server sent before its answer is read with it.
    clientListDirty_ = true;
    modelDirty_ = true;
    settleSoon();
    return true;
}

void X11Workspace::onAboutToBlock() {
    if (settle_.isActive()) {
        // Awake anyway: take in what came meanwhile and send what it asks for now, so that the
        // answers are here when the burst is over instead of a wait then. A window destroyed
        // meanwhile leaves the model as it left the records.
        drainEvents(!pileUp_.isActive());
        update();
        return;
    }
    // Replies collected during a pass, or by a caller's request, may have queued events inside
    // xcb that the socket will never announce again.
    drainEvents(false);
    if (hasPendingWork()) {
        update();
    }
}

void X11Workspace::drainEvents(bool readSocket) {
    if (lost_) {
        return;
    }
    // One read takes what the socket holds, up to xcb's buffer; reading on until it comes back
    // empty would cost a call each time. Anything left keeps the socket readable, so it is
    // read at the loop's next turn.
    XcbReply<xcb_generic_event_t> event(readSocket ? xcb_poll_for_event(connection_)
                                                   : xcb_poll_for_queued_event(connection_));
    while (event != nullptr) {
        handleEvent(*event);
        event.reset(xcb_poll_for_queued_event(connection_));
    }
    checkConnection();
}

void X11Workspace::handleEvent(const xcb_generic_event_t& event) {
    switch (event.response_type & 0x7f) {
    case XCB_PROPERTY_NOTIFY: {
        const auto& notify = reinterpret_cast<const xcb_property_notify_event_t&>(event);
        if (notify.window == root_) {
            if (notify.atom == ewmh_._NET_CLIENT_LIST) {
                clientListDirty_ = true;
            } else if (notify.atom == ewmh_._NET_ACTIVE_WINDOW) {
                activeDirty_ = true;
            } else if (notify.atom == ewmh_._NET_SUPPORTING_WM_CHECK) {
                // A new window manager: everything it publishes may have changed.
                clientListDirty_ = true;
                activeDirty_ = true;
            }
            return;
        }
        const auto found = windows_.find(notify.window);
        if (found == windows_.end()) {
            return;
        }
        X11WindowRecord& record = found->second;
        // Set since its names were read (or while they are on their way): asked for from now.
        const quint32 property = propertyOf(notify.atom);
        record.absent &= ~property;
        if ((record.pending & X11WindowRecord::Names) == 0) {
            record.setSinceNames |= property;
        }
        quint32 part = 0;
        if (notify.atom == ewmh_._NET_WM_STATE) {
            part = X11WindowRecord::State;
        } else if (notify.atom == ewmh_._NET_WM_WINDOW_TYPE) {
            part = X11WindowRecord::Type;
        } else if (notify.atom == ewmh_.WM_PROTOCOLS) {
            part = X11WindowRecord::Protocols;
        } else if (notify.atom == XCB_ATOM_WM_TRANSIENT_FOR) {
            part = X11WindowRecord::Transient;
        }
        if (part != 0) {
            record.pending |= part;
            queueRead(record);
        }
        return;
    }
    case XCB_DESTROY_NOTIFY: {
        const auto& notify = reinterpret_cast<const xcb_destroy_notify_event_t&>(event);
        if (const auto found = windows_.find(notify.window); found != windows_.end()) {
            eraseRecord(found);
        }
        if (notify.window == activeWindow_) {
            activeDirty_ = true;
        }
        return;
    }
    default:
        // Errors land here too: a window that vanished before our request reached the server.
        return;
    }
}

bool X11Workspace::hasPendingWork() const {
    return hasRequestsToSend() || modelDirty_ || pass_ != nullptr;
}

bool X11Workspace::hasRequestsToSend() const {
    return clientListDirty_ || activeDirty_ || activeTransientDirty_ || windowsPending_;
}

void X11Workspace::update() {
    if (lost_ || updating_) {
        return;
    }
    updating_ = true;
    for (int pass = 0; pass < kMaxPassesPerUpdate && !lost_; ++pass) {
        if (pass_ != nullptr) {
            // The socket, or the end of the pile-up, tells when the rest is in.
            if (pileUp_.isActive() || !passAnswered()) {
                break;
            }
            const std::unique_ptr<Pass> answered = std::move(pass_);
            finishPass(*answered);
            drainEvents(false);
        }
        if (lost_ || !hasRequestsToSend()) {
            break;
        }
        sendPass();
    }
    // New windows join the model together, not one pass of them at a time.
    const bool holding = pass_ != nullptr && pass_->firstReads && heldPasses_ <= kMaxHeldPasses;
    const bool modelDirty = !lost_ && modelDirty_ && !holding;
    if (modelDirty) {
        modelDirty_ = false;
        heldPasses_ = 0;
    }
    updating_ = false;
    if (!lost_ && pass_ == nullptr && hasRequestsToSend() && !updateQueued_) {
        updateQueued_ = true;
        QTimer::singleShot(0, this, [this] {
            updateQueued_ = false;
            update();
        });
    }
    // Last, so whoever the reports reach sees the whole pass.
    if (modelDirty) {
        applyModel();
    }
}

bool X11Workspace::passAnswered() {
    // Each try reads one buffer's worth at most; what is waiting in the socket is read now
    // rather than a loop turn at a time. A pass too small to pile up nearly always fits in
    // one: when that did not bring its last answer, the rest is still on its way, and asking
    // the socket how much waits would cost a call for nothing.
    while (!pass_->answered()) {
        if (pass_->requests <= kPileUpAbove) {
            return false;
        }
        int waiting = 0;
        if (ioctl(xcb_get_file_descriptor(connection_), FIONREAD, &waiting) != 0 || waiting <= 0) {
            return false;
        }
    }
    return true;
}

void X11Workspace::sendPass() {
    auto pass = std::make_unique<Pass>();
    const quint64 before = requests_.count();
    if (clientListDirty_) {
        pass->list = readProperty(requests_, root_, ewmh_._NET_CLIENT_LIST, XCB_ATOM_WINDOW);
    }
    if (activeDirty_) {
        pass->active = readProperty(requests_, root_, ewmh_._NET_ACTIVE_WINDOW, XCB_ATOM_WINDOW, 1);
    } else if (activeTransientDirty_ && activeWindow_ != XCB_NONE) {
        pass->activeTransient =
            readProperty(requests_, activeWindow_, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 1);
    }
    clientListDirty_ = false;
    activeDirty_ = false;
    activeTransientDirty_ = false;

    std::vector<WindowRead>& reads = pass->reads;
    QSet<quint32> ownersAsked;
    std::vector<xcb_res_client_id_spec_t> ownerSpecs;
    windowsPending_ = false;
    // Names and reads are counted apart, so a new window's two steps do not double the passes.
    std::size_t namesAsked = 0;
    std::size_t windowsRead = 0;
    std::vector<xcb_window_t> queue = std::move(readQueue_);
    readQueue_.clear();
    for (std::size_t next = 0; next < queue.size(); ++next) {
        const xcb_window_t window = queue[next];
        if (namesAsked == kMaxWindowsPerPass && windowsRead == kMaxWindowsPerPass) {
            // The rest waits, in its order, for the next pass.
            readQueue_.insert(readQueue_.end(), queue.begin() + static_cast<std::ptrdiff_t>(next),
                              queue.end());
            windowsPending_ = true;
            break;
        }
        const auto found = windows_.find(window);
        if (found == windows_.end() || !found->second.queued) {
            continue;
        }
        X11WindowRecord& record = found->second;
        if (record.pending == 0) {
            record.queued = false;
            continue;
        }
        std::size_t& counted =
            (record.pending & X11WindowRecord::Names) != 0 ? namesAsked : windowsRead;
        if (counted == kMaxWindowsPerPass) {
            readQueue_.push_back(window);
            windowsPending_ = true;
            continue;
        }
        ++counted;
        record.queued = false;
        if (reads.empty()) {
            // Room for the whole batch at once, rather than moving every read as it grows.
            reads.reserve(std::min(2 * kMaxWindowsPerPass, queue.size()));
        }
        WindowRead& read = reads.emplace_back();
        read.window = window;
        // The names go alone; the rest waits for them.
        read.parts = (record.pending & X11WindowRecord::Names) != 0 ? X11WindowRecord::Names
                                                                    : record.pending;
        record.pending &= ~read.parts;
        pass->firstReads |= !record.known;
        if (!record.watched) {
            // Watch before reading, so no change falls between the read and the watch.
            requests_.post(xcb_change_window_attributes(connection_, window, XCB_CW_EVENT_MASK,
                                                        &kClientEventMask));
            record.watched = true;
        }
        const quint32 parts = read.parts;
        if (parts == X11WindowRecord::Names) {
            read.names =
                XcbPropertyNamesRequest(requests_, xcb_list_properties(connection_, window));
            continue;
        }
        // A property the window lacked is not asked for: its absence reads as an empty answer.
        const quint32 absent = record.absent;
        const auto wanted = [absent, parts](quint32 part, quint32 property) {
            return (parts & part) != 0 && (absent & property) == 0;
        };
        if (wanted(X11WindowRecord::Type, X11WindowRecord::TypeProperty)) {
            read.type = readProperty(requests_, window, ewmh_._NET_WM_WINDOW_TYPE, XCB_ATOM_ATOM);
        }
        if (wanted(X11WindowRecord::State, X11WindowRecord::StateProperty)) {
            read.state = readProperty(requests_, window, ewmh_._NET_WM_STATE, XCB_ATOM_ATOM);
        }
        if (wanted(X11WindowRecord::Protocols, X11WindowRecord::ProtocolsProperty)) {
            read.protocols = readProperty(requests_, window, ewmh_.WM_PROTOCOLS, XCB_ATOM_ATOM);
        }
        if (wanted(X11WindowRecord::Transient, X11WindowRecord::TransientProperty)) {
            read.transient =
                readProperty(requests_, window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 1);
        }
        if (wanted(X11WindowRecord::Identity, X11WindowRecord::ClassProperty)) {
            read.wmClass =
                readProperty(requests_, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 2048);
        }
        if (wanted(X11WindowRecord::Identity, X11WindowRecord::MachineProperty)) {
            read.machine = readProperty(requests_, window, XCB_ATOM_WM_CLIENT_MACHINE);
        }
        if (wanted(X11WindowRecord::Identity, X11WindowRecord::GtkIdProperty)) {
            read.gtkId = readProperty(requests_, window, gtkApplicationIdAtom_,
                                      XCB_GET_PROPERTY_TYPE_ANY, 1024);
        }
        if (wanted(X11WindowRecord::Identity, X11WindowRecord::KdeIdProperty)) {
            read.kdeId = readProperty(requests_, window, kdeDesktopFileAtom_,
                                      XCB_GET_PROPERTY_TYPE_ANY, 1024);
        }
        // With X-Resource the server names the process; the property is not needed.
        if (!hasXRes_ && wanted(X11WindowRecord::Identity, X11WindowRecord::PidProperty)) {
            read.netWmPid =
                readProperty(requests_, window, ewmh_._NET_WM_PID, XCB_ATOM_CARDINAL, 1);
        }
        if ((parts & X11WindowRecord::Owner) != 0 && hasXRes_ &&
            !ownersAsked.contains(record.client)) {
            // Any resource of a client names it; the server answers once per client.
            ownersAsked.insert(record.client);
            ownerSpecs.push_back({window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID});
        }
    }
    // One question for the processes of every client the pass met, however many windows each
    // has.
    if (!ownerSpecs.empty()) {
        pass->owners = XcbClientIdsRequest(
            requests_,
            xcb_res_query_client_ids(connection_, static_cast<uint32_t>(ownerSpecs.size()),
                                     ownerSpecs.data()));
    }
    xcb_flush(connection_);
    if (pass->firstReads && modelDirty_) {
        ++heldPasses_;
    }
    const auto sent = static_cast<qsizetype>(requests_.count() - before);
    pass->requests = sent;
    pass_ = std::move(pass);
    if (sent > kPileUpAbove && notifier_) {
        setWatching(false);
        pileUp_.start(std::min<std::chrono::milliseconds>(
            kMaxPileUp, std::chrono::ceil<std::chrono::milliseconds>(sent * kPileUpPerRequest)));
    }
}

void X11Workspace::finishPass(Pass& pass) {
    // Every answer is in, so nothing here waits.
    std::optional<QList<xcb_window_t>> newList;
    if (pass.list.isSent()) {
        // Without a window manager there is no list: nothing is managed.
        const std::span<const uint32_t> list = values32(pass.list.get(), XCB_ATOM_WINDOW);
        newList = QList<xcb_window_t>(list.begin(), list.end());
    }
    std::optional<xcb_window_t> newActive;
    if (pass.active.isSent()) {
        newActive = single32(pass.active.get(), XCB_ATOM_WINDOW).value_or(XCB_NONE);
    }
    std::optional<xcb_window_t> newActiveTransient;
    if (pass.activeTransient.isSent()) {
        const std::span<const uint32_t> parent =
            values32(pass.activeTransient.get(), XCB_ATOM_WINDOW);
        newActiveTransient = parent.empty() ? XCB_NONE : parent.front();
    }
    const QHash<quint32, qint32> owners = clientProcesses(pass.owners);
    for (auto& read : pass.reads) {
        applyWindowRead(read, owners);
    }
    // A reply that failed because the connection broke says nothing about the desktop.
    if (!checkConnection()) {
        return;
    }

    if (newList) {
        applyClientList(std::move(*newList));
    }
    if (newActive) {
        activeWindow_ = *newActive;
        activeTransientFor_ = XCB_NONE;
        activeTransientDirty_ = activeWindow_ != XCB_NONE && !windows_.contains(activeWindow_);
        modelDirty_ = true;
    }
    if (newActiveTransient) {
        activeTransientFor_ = *newActiveTransient;
        modelDirty_ = true;
    }
}

QHash<quint32, qint32> X11Workspace::clientProcesses(XcbClientIdsRequest& request) const {
    QHash<quint32, qint32> processes;
    // A failed question leaves every process unknown, as on a server without X-Resource.
    const xcb_res_query_client_ids_reply_t* reply = request.get();
    if (reply == nullptr) {
        return processes;
    }
    for (auto it = xcb_res_query_client_ids_ids_iterator(reply); it.rem > 0;
         xcb_res_client_id_value_next(&it)) {
        if ((it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) != 0 &&
            it.data->length == 4) {
            const uint32_t pid = *xcb_res_client_id_value_value(it.data);
            if (pid > 0 && pid <= static_cast<uint32_t>(INT32_MAX)) {
                // The server names each client by its resource base.
                processes.insert(it.data->spec.client & ~resourceMask_, static_cast<qint32>(pid));
            }
        }
    }
    return processes;
}

void X11Workspace::applyWindowRead(WindowRead& read, const QHash<quint32, qint32>& owners) {
    const quint32 parts = read.parts;
    if (parts == X11WindowRecord::Names) {
        applyPropertyNames(read);
        return;
    }
    bool failed = false;
    // Every sent request is asked, so a failure anywhere marks the window as gone.
    auto reply = [&failed](XcbPropertyRequest& request) -> const xcb_get_property_reply_t* {
        failed |= request.failed();
        return request.get();
    };

    bool normalType = true;
    if ((parts & X11WindowRecord::Type) != 0) {
        // The first type the client names is the one it prefers; untyped counts as normal.
        const std::span<const uint32_t> types = values32(reply(read.type), XCB_ATOM_ATOM);
        if (!types.empty()) {
            normalType = types.front() == ewmh_._NET_WM_WINDOW_TYPE_NORMAL;
        }
    }
    bool skipTaskbar = false;
    bool hidden = false;
    if ((parts & X11WindowRecord::State) != 0) {
        for (uint32_t state : values32(reply(read.state), XCB_ATOM_ATOM)) {
            skipTaskbar |= state == ewmh_._NET_WM_STATE_SKIP_TASKBAR;
            hidden |= state == ewmh_._NET_WM_STATE_HIDDEN;
        }
    }
    bool supportsDelete = false;
    if ((parts & X11WindowRecord::Protocols) != 0) {
        for (uint32_t protocol : values32(reply(read.protocols), XCB_ATOM_ATOM)) {
            supportsDelete |= protocol == deleteWindowAtom_;
        }
    }
    xcb_window_t transientFor = XCB_NONE;
    if ((parts & X11WindowRecord::Transient) != 0) {
        const std::span<const uint32_t> parent = values32(reply(read.transient), XCB_ATOM_WINDOW);
        transientFor = parent.empty() ? XCB_NONE : parent.front();
    }
    QString wmClass;
    QString wmInstance;
    QString gtkId;
    QString kdeId;
    std::optional<QString> machine;
    qint32 netWmPid = -1;
    if ((parts & X11WindowRecord::Identity) != 0) {
        const xcb_get_property_reply_t* classReply = reply(read.wmClass);
        if (classReply != nullptr && classReply->type == XCB_ATOM_STRING &&
            classReply->format == 8) {
            // WM_CLASS is Latin-1 by the ICCCM, and its terminators cannot be trusted.
            const int length = xcb_get_property_value_length(classReply);
            const auto* data = static_cast<const char*>(xcb_get_property_value(classReply));
            const int instanceLength = static_cast<int>(strnlen(data, length));
            wmInstance = fromLatin1Buffer(data, instanceLength);
            if (instanceLength + 1 < length) {
                const char* classData = data + instanceLength + 1;
                const int classLength = length - instanceLength - 1;
                // Often the same name twice: one copy serves both.
                const bool same = strnlen(classData, classLength) == std::size_t(instanceLength) &&
                                  std::memcmp(classData, data, instanceLength) == 0;
                wmClass = same ? wmInstance : fromLatin1Buffer(classData, classLength);
            }
        }
        const xcb_get_property_reply_t* machineReply = reply(read.machine);
        if (machineReply != nullptr && machineReply->type != XCB_NONE &&
            machineReply->format == 8) {
            const auto* data = static_cast<const char*>(xcb_get_property_value(machineReply));
            const int length = xcb_get_property_value_length(machineReply);
            // Nearly every window names the same machine; it is kept once, not per window.
            const QLatin1StringView name(data, strnlen(data, length));
            if (name != lastMachine_) {
                lastMachine_ = name;
            }
            machine = lastMachine_;
        }
        gtkId = utf8String(reply(read.gtkId));
        kdeId = utf8String(reply(read.kdeId));
        if (const auto pid = single32(reply(read.netWmPid), XCB_ATOM_CARDINAL);
            pid && *pid > 0 && *pid <= static_cast<uint32_t>(INT32_MAX)) {
            netWmPid = static_cast<qint32>(*pid);
        }
    }

    const auto found = windows_.find(read.window);
    if (found == windows_.end() || lost_ || xcb_connection_has_error(connection_) != 0) {
        return;
    }
    if (failed) {
        // It vanished between the event and the request; its DestroyNotify may still come.
        eraseRecord(found);
        return;
    }
    X11WindowRecord& record = found->second;
    if ((parts & X11WindowRecord::Type) != 0) {
        record.normalType = normalType;
    }
    if ((parts & X11WindowRecord::State) != 0) {
        record.skipTaskbar = skipTaskbar;
        record.hidden = hidden;
    }
    if ((parts & X11WindowRecord::Protocols) != 0) {
        record.supportsDelete = supportsDelete;
    }
    if ((parts & X11WindowRecord::Transient) != 0) {
        record.transientFor = transientFor;
    }
    if ((parts & X11WindowRecord::Identity) != 0) {
        resolveOwner(record, machine, netWmPid, owners.value(record.client, -1));
        AppIdentity::Clues clues;
        clues.gtkApplicationId = gtkId.trimmed();
        clues.kdeDesktopFile = kdeId.trimmed();
        clues.wmClass = std::move(wmClass);
        clues.wmInstance = std::move(wmInstance);
        resolveIdentity(record, std::move(clues));
        record.known = true;
    }
    noteChanged(record);
}

void X11Workspace::applyPropertyNames(WindowRead& read) {
    const xcb_list_properties_reply_t* reply = read.names.get();
    const bool failed = read.names.failed();
    const auto found = windows_.find(read.window);
    if (found == windows_.end() || lost_ || xcb_connection_has_error(connection_) != 0) {
        return;
    }
    if (failed || reply == nullptr) {
        // It vanished between the event and the request; its DestroyNotify may still come.
        eraseRecord(found);
        return;
    }
    quint32 present = 0;
    const xcb_atom_t* names = xcb_list_properties_atoms(reply);
    for (int i = 0; i < xcb_list_properties_atoms_length(reply); ++i) {
        present |= propertyOf(names[i]);
    }
    X11WindowRecord& record = found->second;
    // Set meanwhile, as reported since: asked for all the same.
    record.absent = X11WindowRecord::AllProperties & ~present & ~record.setSinceNames;
    queueRead(record);
}

quint32 X11Workspace::propertyOf(xcb_atom_t atom) const {
    if (atom == ewmh_._NET_WM_WINDOW_TYPE) {
        return X11WindowRecord::TypeProperty;
    }
    if (atom == ewmh_._NET_WM_STATE) {
        return X11WindowRecord::StateProperty;
    }
    if (atom == ewmh_.WM_PROTOCOLS) {
        return X11WindowRecord::ProtocolsProperty;
    }
    if (atom == XCB_ATOM_WM_TRANSIENT_FOR) {
        return X11WindowRecord::TransientProperty;
    }
    if (atom == XCB_ATOM_WM_CLASS) {
        return X11WindowRecord::ClassProperty;
    }
    if (atom == XCB_ATOM_WM_CLIENT_MACHINE) {
        return X11WindowRecord::MachineProperty;
    }
    if (atom == gtkApplicationIdAtom_) {
        return X11WindowRecord::GtkIdProperty;
    }
    if (atom == kdeDesktopFileAtom_) {
        return X11WindowRecord::KdeIdProperty;
    }
    if (atom == ewmh_._NET_WM_PID) {
        return X11WindowRecord::PidProperty;
    }
    return 0;
}

bool X11Workspace::isThisMachine(const QString& host) const {
    if (hostName_.isEmpty()) {
        // When our own name could not be read, no host counts as this machine, and `resolveOwner`
        // then leaves any window that names a machine without a process.
        return false;
    }
    if (host.compare(hostName_, Qt::CaseInsensitive) == 0) {
        return true;
    }
    // Some clients write the short name, some the full one.
    const QString shortHost = host.section(u'.', 0, 0);
    const QString shortOwn = hostName_.section(u'.', 0, 0);
    // Short names are compared only if at least one side is short. "desk" matches "desk.lan", but
    // "desk.lan" and "desk.home" are different machines although both shorten to "desk".
    return (host == shortHost || hostName_ == shortOwn) &&
           shortHost.compare(shortOwn, Qt::CaseInsensitive) == 0;
}

void X11Workspace::resolveOwner(X11WindowRecord& record, const std::optional<QString>& machine,
                                qint32 netWmPid, qint32 ownerPid) {
    const bool named = machine.has_value();
    const bool local = named && isThisMachine(*machine);
    qint32 pid = -1;
    if (hasXRes_) {
        pid = ownerPid;
    } else if (local) {
        pid = netWmPid;
    }
    // A window from another machine reaches us through a local proxy (ssh), whose PID the
    // server reports; that process is not the app.
    if (named && !local) {
        pid = -1;
    }
    // A client whose process ended (it left its connection to a child) keeps no process, even
    // if the id is taken again; the model knows.
    record.processIdentifier = model_.adoptProcess(pid, record.client);
}

void X11Workspace::resolveIdentity(X11WindowRecord& record, AppIdentity::Clues clues) {
    clues.ownProcess = record.processIdentifier > 0 && record.processIdentifier == ownProcess_;
    if (record.processIdentifier > 0 && clues.gtkApplicationId.isEmpty() &&
        clues.kdeDesktopFile.isEmpty()) {
        clues.sandboxAppId = model_.sandboxAppId(record.processIdentifier);
    }
    AppIdentity identity = AppIdentity::resolve(clues, catalog_, ownBundleIdentifier_);
    record.appId = std::move(identity.appId);
    record.displayName = std::move(identity.displayName);
    record.strength = identity.strength;
}

void X11Workspace::applyModel() {
    QList<InstanceWindow> changed;
    changed.reserve(static_cast<qsizetype>(modelChanged_.size()));
    for (xcb_window_t id : std::exchange(modelChanged_, {})) {
        const auto found = windows_.find(id);
        if (found == windows_.end() || !found->second.modelQueued) {
            continue;
        }
        X11WindowRecord& record = found->second;
        record.modelQueued = false;
        if (!record.known) {
            continue;
        }
        InstanceWindow window;
        window.id = record.window;
        window.client = record.client;
        window.processIdentifier = record.processIdentifier;
        window.appId = record.appId;
        window.displayName = record.displayName;
        window.strength = record.strength;
        window.parent = record.transientFor;
        window.listed = record.listed;
        window.normalType = record.normalType;
        window.skipTaskbar = record.skipTaskbar;
        window.minimized = record.hidden;
        window.closeable = record.supportsDelete;
        changed.append(std::move(window));
    }
    model_.change(std::move(changed), std::exchange(modelRemoved_, {}), activeWindow_,
                  activeTransientFor_);
}

void X11Workspace::queueRead(X11WindowRecord& record) {
    if (!record.queued) {
        record.queued = true;
        readQueue_.push_back(record.window);
    }
    windowsPending_ = true;
}

void X11Workspace::noteChanged(X11WindowRecord& record) {
    if (!record.modelQueued) {
        record.modelQueued = true;
        modelChanged_.push_back(record.window);
    }
    modelDirty_ = true;
}

void X11Workspace::eraseRecord(std::unordered_map<xcb_window_t, X11WindowRecord>::iterator record) {
    if (record->second.known) {
        modelRemoved_.append(record->first);
    }
    if (record->second.listed) {
        lostListed_.push_back(record->first);
    }
    windows_.erase(record);
    modelDirty_ = true;
}

void X11Workspace::applyClientList(QList<xcb_window_t> list) {
    // A change of the list is nearly always a window added or removed: only the part between
    // what stayed at its start and at its end is looked at. Read through spans, so that no
    // access of thousands asks whether the list is shared.
    const std::span<const xcb_window_t> before(clientList_.constData(),
                                               static_cast<std::size_t>(clientList_.size()));
    const std::span<const xcb_window_t> now(std::as_const(list).constData(),
                                            static_cast<std::size_t>(list.size()));
    const std::size_t shorter = std::min(before.size(), now.size());
    const std::size_t head = commonRun(before.first(shorter), now.first(shorter), true);
    const std::size_t tail =
        commonRun(before.last(shorter - head), now.last(shorter - head), false);
    const std::span<const xcb_window_t> added = now.subspan(head, now.size() - head - tail);
    // Nearly always one window or none: a look through them beats a set.
    const auto isAdded = [&added](xcb_window_t window) {
        return std::find(added.begin(), added.end(), window) != added.end();
    };
    std::optional<QSet<xcb_window_t>> addedSet;
    if (added.size() > 16) {
        addedSet.emplace(added.begin(), added.end());
    }
    for (std::size_t i = head; i < before.size() - tail; ++i) {
        const xcb_window_t window = before[i];
        if (addedSet ? addedSet->contains(window) : isAdded(window)) {
            continue;
        }
        const auto found = windows_.find(window);
        if (found == windows_.end()) {
            continue;
        }
        X11WindowRecord& record = found->second;
        record.listed = false;
        // A window of a known process matters only while managed; one without a process is
        // its instance's only sign of life, so it is kept until destroyed.
        if (record.processIdentifier >= 0 || !record.known) {
            eraseRecord(found);
        } else {
            noteChanged(record);
        }
    }
    // A record that went while the list kept its window (its read failed) is made again.
    std::vector<xcb_window_t> again;
    for (xcb_window_t window : std::exchange(lostListed_, {})) {
        const auto at = static_cast<std::size_t>(std::find(before.begin(), before.end(), window) -
                                                 before.begin());
        if (at < head || (at < before.size() && at >= before.size() - tail)) {
            again.push_back(window);
        }
    }
    const bool oneStep = static_cast<qsizetype>(added.size() + again.size()) <= kMaxOneStepReads;
    const auto keep = [&](xcb_window_t window) {
        auto [it, created] = windows_.try_emplace(window);
        X11WindowRecord& record = it->second;
        if (created) {
            record.window = window;
            record.client = window & ~resourceMask_;
            if (oneStep) {
                record.pending &= ~X11WindowRecord::Names;
            }
            queueRead(record);
        }
        if (!record.listed) {
            record.listed = true;
            noteChanged(record);
        }
    };
    for (xcb_window_t window : added) {
        keep(window);
    }
    for (xcb_window_t window : again) {
        keep(window);
    }
    clientList_ = std::move(list);
    modelDirty_ = true;
}

void X11Workspace::onProcessEnded(qint32 processIdentifier) {
    // Windows that outlive their process were left to a child: a client without a process, kept
    // until destroyed. Those are the model's windows of the process, and any it has yet to learn.
    auto forget = [&](xcb_window_t window) {
        const auto found = windows_.find(window);
        if (found != windows_.end() && found->second.processIdentifier == processIdentifier) {
            found->second.processIdentifier = -1;
        }
    };
    for (quint64 window : model_.windowsOfProcess(processIdentifier)) {
        forget(static_cast<xcb_window_t>(window));
    }
    for (xcb_window_t window : modelChanged_) {
        forget(window);
    }
}

// Returns whether the connection still works and, at the first failure, switches to the lost
// state. `lost_` is never reset, so later calls return false at once and the signal is not queued
// again.
bool X11Workspace::checkConnection() {
    if (lost_) {
        return false;
    }
    if (xcb_connection_has_error(connection_) == 0) {
        return true;
    }
    lost_ = true;
    if (notifier_) {
        // A broken socket can stay readable forever, and the notifier would then wake the loop
        // without end.
        notifier_->setEnabled(false);
    }
    QObject::disconnect(aboutToBlock_);
    // Reported from the loop, never from inside a caller's request.
    QTimer::singleShot(0, this, [this] { emit connectionLost(); });
    return false;
}

bool X11Workspace::canAct() const {
    return !lost_;
}

// Asks the window manager and does not wait for the outcome. If it agrees and sets
// `_NET_WM_STATE_HIDDEN`, that arrives as a property change and the record's `hidden` follows
// through the usual update.
void X11Workspace::minimize(const QList<quint64>& windows) {
    for (quint64 window : windows) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = static_cast<xcb_window_t>(window);
        message.type = changeStateAtom_;
        message.data.data32[0] = XCB_ICCCM_WM_STATE_ICONIC;
        // The ICCCM has this message sent to the root with both substructure masks, which is how
        // it reaches the window manager; the window meant is named inside the message.
        requests_.post(xcb_send_event(connection_, 0, root_,
                                      XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT |
                                          XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                                      reinterpret_cast<const char*>(&message)));
    }
    // No reply is awaited here, so without a flush the messages could stay in xcb's output buffer.
    xcb_flush(connection_);
    checkConnection();
}

// Returns how many windows were asked, not how many closed: a client may refuse or first ask the
// user. A broken connection gives 0. Support for WM_DELETE_WINDOW is not checked here; the model
// is told of it through `closeable`.
qsizetype X11Workspace::close(const QList<quint64>& windows) {
    for (quint64 window : windows) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = static_cast<xcb_window_t>(window);
        message.type = ewmh_.WM_PROTOCOLS;
        message.data.data32[0] = deleteWindowAtom_;
        message.data.data32[1] = XCB_CURRENT_TIME;
        // Sent to the window itself with an empty event mask, which delivers it to the client that
        // created the window, whatever events that client selected.
        requests_.post(xcb_send_event(connection_, 0, message.window, XCB_EVENT_MASK_NO_EVENT,
                                      reinterpret_cast<const char*>(&message)));
    }
    xcb_flush(connection_);
    return checkConnection() ? windows.size() : 0;
}

} // namespace lullwick
