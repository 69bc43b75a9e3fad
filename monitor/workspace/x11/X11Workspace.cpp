// SPDX-License-Identifier: GPL-3.0-or-later
#include "X11Workspace.h"

#include "X11RunningApplication.h"
#include "XcbReply.h"
#include "monitor/workspace/AppIdentity.h"
#include "monitor/workspace/ProcessExitWatch.h"
#include "monitor/workspace/ProcessReader.h"
#include "monitor/workspace/SandboxIdentity.h"

#include <QAbstractEventDispatcher>
#include <QThread>
#include <QTimer>
#include <cstring>
#include <unistd.h>
#include <xcb/res.h>
#include <xcb/xcb_icccm.h>

namespace lullwick {

namespace {

// Several passes may be needed when a pass learns of new windows; past this, the rest waits
// for the next turn of the loop so a flood of events cannot hold the main thread.
constexpr int kMaxPassesPerUpdate = 4;
// A transient chain longer than this is a loop or a client gone wrong.
constexpr int kMaxTransientDepth = 16;
constexpr uint32_t kClientEventMask =
    XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;

using AtomsReply = XcbWiped<xcb_ewmh_get_atoms_reply_t, xcb_ewmh_get_atoms_reply_wipe>;
using WindowsReply = XcbWiped<xcb_ewmh_get_windows_reply_t, xcb_ewmh_get_windows_reply_wipe>;
using ClassReply = XcbWiped<xcb_icccm_get_wm_class_reply_t, xcb_icccm_get_wm_class_reply_wipe>;
using ProtocolsReply =
    XcbWiped<xcb_icccm_get_wm_protocols_reply_t, xcb_icccm_get_wm_protocols_reply_wipe>;
using TextReply =
    XcbWiped<xcb_icccm_get_text_property_reply_t, xcb_icccm_get_text_property_reply_wipe>;

QString hostNameOfThisMachine() {
    char buffer[256] = {};
    if (gethostname(buffer, sizeof buffer - 1) != 0) {
        return {};
    }
    return QString::fromLocal8Bit(buffer);
}

// A reply function wrote an error: the window is gone (or the reply is otherwise unusable).
bool takeError(xcb_generic_error_t* error) {
    XcbReply<xcb_generic_error_t> owned(error);
    return owned != nullptr;
}

QString stringProperty(xcb_connection_t* connection, xcb_get_property_cookie_t cookie,
                       bool* failed) {
    xcb_generic_error_t* error = nullptr;
    XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection, cookie, &error));
    if (takeError(error) || reply == nullptr) {
        *failed = true;
        return {};
    }
    if (reply->format != 8) {
        return {};
    }
    const auto* data = static_cast<const char*>(xcb_get_property_value(reply.get()));
    int length = xcb_get_property_value_length(reply.get());
    // Some clients count the terminating NUL in the property.
    while (length > 0 && data[length - 1] == '\0') {
        --length;
    }
    return QString::fromUtf8(data, length);
}

QString fromLatin1Buffer(const char* data, int length) {
    if (data == nullptr || length <= 0) {
        return {};
    }
    return QString::fromLatin1(data, static_cast<qsizetype>(strnlen(data, length)));
}

} // namespace

struct X11Workspace::Reports {
    QList<RunningApplicationPtr> launched;
    QList<RunningApplicationPtr> deactivated;
    QList<RunningApplicationPtr> terminated;
    bool listChanged = false;
};

// The requests for one window sent in a pass, answered after the whole batch went out.
struct X11Workspace::WindowRead {
    xcb_window_t window = XCB_NONE;
    quint32 parts = 0;
    xcb_get_property_cookie_t type{};
    xcb_get_property_cookie_t state{};
    xcb_get_property_cookie_t protocols{};
    xcb_get_property_cookie_t transient{};
    xcb_get_property_cookie_t wmClass{};
    xcb_get_property_cookie_t gtkId{};
    xcb_get_property_cookie_t kdeId{};
    xcb_get_property_cookie_t machine{};
    xcb_get_property_cookie_t netWmPid{};
    xcb_res_query_client_ids_cookie_t owner{};
};

X11Workspace::X11Workspace(xcb_connection_t* connection, int screenNumber,
                           const DesktopEntryCatalog& catalog,
                           std::optional<QString> ownBundleIdentifier, QObject* parent)
    : Workspace(parent), connection_(connection), screenNumber_(screenNumber), catalog_(catalog),
      ownBundleIdentifier_(std::move(ownBundleIdentifier)), ownProcess_(getpid()),
      hostName_(hostNameOfThisMachine()) {
    start();
}

X11Workspace::~X11Workspace() {
    QObject::disconnect(aboutToBlock_);
    notifier_.reset();
    for (const auto& app : instances_) {
        app->workspace_ = nullptr;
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
    if (connection == nullptr || xcb_connection_has_error(connection) != 0) {
        xcb_disconnect(connection);
        return nullptr;
    }
    auto workspace =
        std::make_unique<X11Workspace>(connection, screen, catalog, std::move(ownBundleIdentifier));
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

    // One batch: the EWMH atoms, ours, the root's event mask and the X-Resource version.
    xcb_intern_atom_cookie_t* ewmhCookies = xcb_ewmh_init_atoms(connection_, &ewmh_);
    auto intern = [this](const char* name) {
        return xcb_intern_atom(connection_, 0, static_cast<uint16_t>(std::strlen(name)), name);
    };
    const auto gtkCookie = intern("_GTK_APPLICATION_ID");
    // The EWMH helper hides how many atoms it asks for; the sequence numbers tell.
    requestCount_ += gtkCookie.sequence - ewmhCookies[0].sequence + 1;
    const auto kdeCookie = intern("_KDE_NET_WM_DESKTOP_FILE");
    const auto deleteCookie = intern("WM_DELETE_WINDOW");
    const auto changeStateCookie = intern("WM_CHANGE_STATE");
    requestCount_ += 3;
    const uint32_t rootMask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &rootMask);
    ++requestCount_;
    const xcb_query_extension_reply_t* res = xcb_get_extension_data(connection_, &xcb_res_id);
    ++requestCount_;
    std::optional<xcb_res_query_version_cookie_t> versionCookie;
    if (res != nullptr && res->present != 0) {
        versionCookie = xcb_res_query_version(connection_, 1, 2);
        ++requestCount_;
    }

    xcb_generic_error_t* error = nullptr;
    ewmhReady_ = xcb_ewmh_init_atoms_replies(&ewmh_, ewmhCookies, &error) != 0;
    takeError(error);
    auto atomOf = [this](xcb_intern_atom_cookie_t cookie) -> xcb_atom_t {
        xcb_generic_error_t* e = nullptr;
        XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection_, cookie, &e));
        takeError(e);
        return reply != nullptr ? reply->atom : XCB_NONE;
    };
    gtkApplicationIdAtom_ = atomOf(gtkCookie);
    kdeDesktopFileAtom_ = atomOf(kdeCookie);
    deleteWindowAtom_ = atomOf(deleteCookie);
    changeStateAtom_ = atomOf(changeStateCookie);
    if (versionCookie) {
        xcb_generic_error_t* e = nullptr;
        XcbReply<xcb_res_query_version_reply_t> version(
            xcb_res_query_version_reply(connection_, *versionCookie, &e));
        takeError(e);
        // Client PIDs came with version 1.2.
        hasXRes_ =
            version != nullptr && (version->server_major > 1 ||
                                   (version->server_major == 1 && version->server_minor >= 2));
    }
    if (!checkConnection() || !ewmhReady_) {
        if (!lost_) {
            lost_ = true;
            QTimer::singleShot(0, this, [this] { emit connectionLost(); });
        }
        return;
    }

    notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection_),
                                                  QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &X11Workspace::onSocketReadable);
    if (auto* dispatcher = QAbstractEventDispatcher::instance(thread())) {
        aboutToBlock_ = connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                                &X11Workspace::onAboutToBlock);
    }
    // Fill the model now, so the first list read already sees the desktop.
    update();
}

QList<RunningApplicationPtr> X11Workspace::runningApplications() const {
    QList<RunningApplicationPtr> list;
    list.reserve(instances_.size());
    for (const auto& app : instances_) {
        list.append(app);
    }
    return list;
}

std::optional<QString> X11Workspace::applicationLocation(const QString& bundleIdentifier) const {
    if (auto entry = catalog_.find(bundleIdentifier)) {
        return entry->path;
    }
    return std::nullopt;
}

QString X11Workspace::iconForFile(const QString& path) const {
    if (auto entry = DesktopEntryCatalog::read(path)) {
        return entry->icon;
    }
    return {};
}

std::optional<quint64> X11Workspace::memoryFootprint(qint32 processIdentifier) const {
    if (processIdentifier <= 0) {
        return std::nullopt;
    }
    return ProcessReader::memoryFootprint(processIdentifier);
}

QList<qint32> X11Workspace::childProcessIdentifiers(qint32 processIdentifier) const {
    if (processIdentifier <= 0) {
        return {};
    }
    return ProcessReader::childProcessIdentifiers(processIdentifier);
}

void X11Workspace::onSocketReadable() {
    drainEvents(true);
    update();
}

void X11Workspace::onAboutToBlock() {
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
    while (true) {
        XcbReply<xcb_generic_event_t> event(readSocket ? xcb_poll_for_event(connection_)
                                                       : xcb_poll_for_queued_event(connection_));
        if (event == nullptr) {
            break;
        }
        handleEvent(*event);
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
            found->second.pending |= part;
            windowsPending_ = true;
        }
        return;
    }
    case XCB_DESTROY_NOTIFY: {
        const auto& notify = reinterpret_cast<const xcb_destroy_notify_event_t&>(event);
        if (windows_.erase(notify.window) > 0) {
            modelDirty_ = true;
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
    return clientListDirty_ || activeDirty_ || activeTransientDirty_ || modelDirty_ ||
           windowsPending_;
}

void X11Workspace::update() {
    if (lost_ || updating_) {
        return;
    }
    updating_ = true;
    for (int pass = 0; pass < kMaxPassesPerUpdate && hasPendingWork() && !lost_; ++pass) {
        runPass();
        drainEvents(false);
    }
    Reports reports;
    if (!lost_ && modelDirty_) {
        applyModel(reports);
    }
    updating_ = false;
    if (!lost_ && hasPendingWork() && !updateQueued_) {
        updateQueued_ = true;
        QTimer::singleShot(0, this, [this] {
            updateQueued_ = false;
            update();
        });
    }
    emitReports(reports);
}

void X11Workspace::runPass() {
    // Send everything first, then wait: the whole pass is one round trip.
    std::optional<xcb_get_property_cookie_t> listCookie;
    std::optional<xcb_get_property_cookie_t> activeCookie;
    std::optional<xcb_get_property_cookie_t> activeTransientCookie;
    if (clientListDirty_) {
        listCookie = xcb_ewmh_get_client_list(&ewmh_, screenNumber_);
        ++requestCount_;
    }
    if (activeDirty_) {
        activeCookie = xcb_ewmh_get_active_window(&ewmh_, screenNumber_);
        ++requestCount_;
    } else if (activeTransientDirty_ && activeWindow_ != XCB_NONE) {
        activeTransientCookie = xcb_icccm_get_wm_transient_for(connection_, activeWindow_);
        ++requestCount_;
    }
    clientListDirty_ = false;
    activeDirty_ = false;
    activeTransientDirty_ = false;

    std::vector<WindowRead> reads;
    windowsPending_ = false;
    for (auto& [window, record] : windows_) {
        if (record.pending == 0) {
            continue;
        }
        WindowRead read;
        read.window = window;
        read.parts = record.pending;
        record.pending = 0;
        if (!record.watched) {
            // Watch before reading, so no change falls between the read and the watch.
            xcb_change_window_attributes(connection_, window, XCB_CW_EVENT_MASK, &kClientEventMask);
            ++requestCount_;
            record.watched = true;
        }
        const quint32 parts = read.parts;
        if ((parts & X11WindowRecord::Type) != 0) {
            read.type = xcb_ewmh_get_wm_window_type(&ewmh_, window);
            ++requestCount_;
        }
        if ((parts & X11WindowRecord::State) != 0) {
            read.state = xcb_ewmh_get_wm_state(&ewmh_, window);
            ++requestCount_;
        }
        if ((parts & X11WindowRecord::Protocols) != 0) {
            read.protocols = xcb_icccm_get_wm_protocols(connection_, window, ewmh_.WM_PROTOCOLS);
            ++requestCount_;
        }
        if ((parts & X11WindowRecord::Transient) != 0) {
            read.transient = xcb_icccm_get_wm_transient_for(connection_, window);
            ++requestCount_;
        }
        if ((parts & X11WindowRecord::Identity) != 0) {
            read.wmClass = xcb_icccm_get_wm_class(connection_, window);
            read.machine = xcb_icccm_get_wm_client_machine(connection_, window);
            read.gtkId = xcb_get_property(connection_, 0, window, gtkApplicationIdAtom_,
                                          XCB_GET_PROPERTY_TYPE_ANY, 0, 1024);
            read.kdeId = xcb_get_property(connection_, 0, window, kdeDesktopFileAtom_,
                                          XCB_GET_PROPERTY_TYPE_ANY, 0, 1024);
            read.netWmPid = xcb_ewmh_get_wm_pid(&ewmh_, window);
            requestCount_ += 5;
        }
        if ((parts & X11WindowRecord::Owner) != 0 && hasXRes_) {
            xcb_res_client_id_spec_t spec{window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
            read.owner = xcb_res_query_client_ids(connection_, 1, &spec);
            ++requestCount_;
        }
        reads.push_back(read);
    }
    xcb_flush(connection_);

    // Collect. Every reply is read even when an earlier one failed, so none is left behind.
    std::optional<QList<xcb_window_t>> newList;
    if (listCookie) {
        WindowsReply list;
        xcb_generic_error_t* error = nullptr;
        list.setFilled(xcb_ewmh_get_client_list_reply(&ewmh_, *listCookie, list.out(), &error) !=
                       0);
        takeError(error);
        QList<xcb_window_t> windows;
        if (list.filled()) {
            windows.reserve(static_cast<qsizetype>(list->windows_len));
            for (uint32_t i = 0; i < list->windows_len; ++i) {
                windows.append(list->windows[i]);
            }
        }
        // Without a window manager there is no list: nothing is managed.
        newList = std::move(windows);
    }
    std::optional<xcb_window_t> newActive;
    if (activeCookie) {
        xcb_window_t active = XCB_NONE;
        xcb_generic_error_t* error = nullptr;
        if (xcb_ewmh_get_active_window_reply(&ewmh_, *activeCookie, &active, &error) == 0) {
            active = XCB_NONE;
        }
        takeError(error);
        newActive = active;
    }
    std::optional<xcb_window_t> newActiveTransient;
    if (activeTransientCookie) {
        xcb_window_t parent = XCB_NONE;
        xcb_generic_error_t* error = nullptr;
        if (xcb_icccm_get_wm_transient_for_reply(connection_, *activeTransientCookie, &parent,
                                                 &error) == 0) {
            parent = XCB_NONE;
        }
        takeError(error);
        newActiveTransient = parent;
    }
    for (auto& read : reads) {
        applyWindowRead(read);
    }
    // A reply that failed because the connection broke says nothing about the desktop.
    if (!checkConnection()) {
        return;
    }

    if (newList) {
        clientList_ = *newList;
        QSet<xcb_window_t> listed(clientList_.cbegin(), clientList_.cend());
        for (auto it = windows_.begin(); it != windows_.end();) {
            X11WindowRecord& record = it->second;
            record.listed = listed.contains(it->first);
            // A window of a known process matters only while managed; one without a process
            // is its instance's only sign of life, so it is kept until destroyed.
            if (!record.listed && (record.processIdentifier >= 0 || !record.known)) {
                it = windows_.erase(it);
            } else {
                ++it;
            }
        }
        for (xcb_window_t window : clientList_) {
            auto [it, added] = windows_.try_emplace(window);
            if (added) {
                it->second.window = window;
                it->second.client = window & ~resourceMask_;
                windowsPending_ = true;
            }
            it->second.listed = true;
        }
        modelDirty_ = true;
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

void X11Workspace::applyWindowRead(WindowRead& read) {
    const quint32 parts = read.parts;
    bool failed = false;
    xcb_generic_error_t* error = nullptr;

    bool normalType = true;
    if ((parts & X11WindowRecord::Type) != 0) {
        AtomsReply types;
        types.setFilled(xcb_ewmh_get_wm_window_type_reply(&ewmh_, read.type, types.out(), &error) !=
                        0);
        failed |= takeError(error);
        // The first type the client names is the one it prefers; untyped counts as normal.
        if (types.filled() && types->atoms_len > 0) {
            normalType = types->atoms[0] == ewmh_._NET_WM_WINDOW_TYPE_NORMAL;
        }
    }
    bool skipTaskbar = false;
    bool hidden = false;
    if ((parts & X11WindowRecord::State) != 0) {
        AtomsReply states;
        error = nullptr;
        states.setFilled(xcb_ewmh_get_wm_state_reply(&ewmh_, read.state, states.out(), &error) !=
                         0);
        failed |= takeError(error);
        if (states.filled()) {
            for (uint32_t i = 0; i < states->atoms_len; ++i) {
                skipTaskbar |= states->atoms[i] == ewmh_._NET_WM_STATE_SKIP_TASKBAR;
                hidden |= states->atoms[i] == ewmh_._NET_WM_STATE_HIDDEN;
            }
        }
    }
    bool supportsDelete = false;
    if ((parts & X11WindowRecord::Protocols) != 0) {
        ProtocolsReply protocols;
        error = nullptr;
        protocols.setFilled(xcb_icccm_get_wm_protocols_reply(connection_, read.protocols,
                                                             protocols.out(), &error) != 0);
        failed |= takeError(error);
        if (protocols.filled()) {
            for (uint32_t i = 0; i < protocols->atoms_len; ++i) {
                supportsDelete |= protocols->atoms[i] == deleteWindowAtom_;
            }
        }
    }
    xcb_window_t transientFor = XCB_NONE;
    if ((parts & X11WindowRecord::Transient) != 0) {
        error = nullptr;
        if (xcb_icccm_get_wm_transient_for_reply(connection_, read.transient, &transientFor,
                                                 &error) == 0) {
            transientFor = XCB_NONE;
        }
        failed |= takeError(error);
    }
    QString wmClass;
    QString wmInstance;
    QString gtkId;
    QString kdeId;
    std::optional<QString> machine;
    qint32 netWmPid = -1;
    if ((parts & X11WindowRecord::Identity) != 0) {
        ClassReply classReply;
        error = nullptr;
        classReply.setFilled(
            xcb_icccm_get_wm_class_reply(connection_, read.wmClass, classReply.out(), &error) != 0);
        failed |= takeError(error);
        if (classReply.filled()) {
            // WM_CLASS is Latin-1 by the ICCCM; the helper does not check the terminators.
            const auto* raw = classReply->_reply;
            const int length = raw != nullptr ? xcb_get_property_value_length(raw) : 0;
            const auto* data =
                raw != nullptr ? static_cast<const char*>(xcb_get_property_value(raw)) : nullptr;
            const int instanceLength =
                data != nullptr ? static_cast<int>(strnlen(data, length)) : 0;
            wmInstance = fromLatin1Buffer(data, instanceLength);
            if (instanceLength + 1 < length) {
                wmClass = fromLatin1Buffer(data + instanceLength + 1, length - instanceLength - 1);
            }
        }
        TextReply machineReply;
        error = nullptr;
        machineReply.setFilled(xcb_icccm_get_wm_client_machine_reply(
                                   connection_, read.machine, machineReply.out(), &error) != 0);
        failed |= takeError(error);
        if (machineReply.filled() && machineReply->format == 8) {
            machine =
                fromLatin1Buffer(machineReply->name, static_cast<int>(machineReply->name_len));
        }
        gtkId = stringProperty(connection_, read.gtkId, &failed);
        kdeId = stringProperty(connection_, read.kdeId, &failed);
        uint32_t pid = 0;
        error = nullptr;
        if (xcb_ewmh_get_wm_pid_reply(&ewmh_, read.netWmPid, &pid, &error) != 0 && pid > 0 &&
            pid <= static_cast<uint32_t>(INT32_MAX)) {
            netWmPid = static_cast<qint32>(pid);
        }
        failed |= takeError(error);
    }
    qint32 ownerPid = -1;
    if ((parts & X11WindowRecord::Owner) != 0 && hasXRes_) {
        error = nullptr;
        XcbReply<xcb_res_query_client_ids_reply_t> owner(
            xcb_res_query_client_ids_reply(connection_, read.owner, &error));
        failed |= takeError(error);
        if (owner != nullptr) {
            for (auto it = xcb_res_query_client_ids_ids_iterator(owner.get()); it.rem > 0;
                 xcb_res_client_id_value_next(&it)) {
                if ((it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) != 0 &&
                    it.data->length == 4) {
                    const uint32_t pid = *xcb_res_client_id_value_value(it.data);
                    if (pid > 0 && pid <= static_cast<uint32_t>(INT32_MAX)) {
                        ownerPid = static_cast<qint32>(pid);
                    }
                }
            }
        }
    }

    const auto found = windows_.find(read.window);
    if (found == windows_.end() || lost_ || xcb_connection_has_error(connection_) != 0) {
        return;
    }
    if (failed) {
        // It vanished between the event and the request; its DestroyNotify may still come.
        windows_.erase(found);
        modelDirty_ = true;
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
        record.wmClass = wmClass;
        record.wmInstance = wmInstance;
        record.gtkApplicationId = gtkId.trimmed();
        record.kdeDesktopFile = kdeId.trimmed();
        record.clientMachine = machine;
        record.netWmPid = netWmPid;
        record.ownerPid = ownerPid;
        resolveOwner(record);
        resolveIdentity(record);
        record.known = true;
    }
    modelDirty_ = true;
}

bool X11Workspace::isThisMachine(const QString& host) const {
    if (hostName_.isEmpty()) {
        return false;
    }
    if (host.compare(hostName_, Qt::CaseInsensitive) == 0) {
        return true;
    }
    // Some clients write the short name, some the full one.
    const QString shortHost = host.section(u'.', 0, 0);
    const QString shortOwn = hostName_.section(u'.', 0, 0);
    return (host == shortHost || hostName_ == shortOwn) &&
           shortHost.compare(shortOwn, Qt::CaseInsensitive) == 0;
}

void X11Workspace::resolveOwner(X11WindowRecord& record) {
    qint32 pid = -1;
    if (hasXRes_) {
        pid = record.ownerPid;
    } else if (record.clientMachine && isThisMachine(*record.clientMachine)) {
        pid = record.netWmPid;
    }
    // A window from another machine reaches us through a local proxy (ssh), whose PID the
    // server reports; that process is not the app.
    if (record.clientMachine && !isThisMachine(*record.clientMachine)) {
        pid = -1;
    }
    // A client whose process ended (it left its connection to a child) keeps no process, even
    // if the id is taken again.
    if (endedClients_.contains(record.client)) {
        pid = -1;
    }
    if (pid > 0 && !watches_.contains(pid)) {
        auto watch = std::make_unique<ProcessExitWatch>(pid);
        if (watch->isValid() && !watch->hasEnded()) {
            connect(watch.get(), &ProcessExitWatch::ended, this, &X11Workspace::onProcessEnded);
            watches_.emplace(pid, std::move(watch));
        } else {
            pid = -1;
        }
    }
    record.processIdentifier = pid;
}

std::optional<QString> X11Workspace::sandboxAppId(qint32 processIdentifier) {
    const auto cached = sandboxAppIds_.constFind(processIdentifier);
    if (cached != sandboxAppIds_.cend()) {
        return *cached;
    }
    std::optional<QString> id = SandboxIdentity::appIdOfProcess(processIdentifier);
    // The files were read under the id; they are the client's only if it still runs now that
    // its pidfd is open.
    const auto watch = watches_.find(processIdentifier);
    if (watch == watches_.end() || watch->second->hasEnded()) {
        return std::nullopt;
    }
    sandboxAppIds_.insert(processIdentifier, id);
    return id;
}

void X11Workspace::resolveIdentity(X11WindowRecord& record) {
    AppIdentity::Clues clues;
    clues.gtkApplicationId = record.gtkApplicationId;
    clues.kdeDesktopFile = record.kdeDesktopFile;
    clues.wmClass = record.wmClass;
    clues.wmInstance = record.wmInstance;
    clues.ownProcess = record.processIdentifier > 0 && record.processIdentifier == ownProcess_;
    if (record.processIdentifier > 0 && clues.gtkApplicationId.isEmpty() &&
        clues.kdeDesktopFile.isEmpty()) {
        clues.sandboxAppId = sandboxAppId(record.processIdentifier);
    }
    AppIdentity identity = AppIdentity::resolve(clues, catalog_, ownBundleIdentifier_);
    record.appId = std::move(identity.appId);
    record.displayName = std::move(identity.displayName);
}

QString X11Workspace::instanceKey(const X11WindowRecord& record) {
    if (record.processIdentifier >= 0) {
        return QStringLiteral("p%1/").arg(record.processIdentifier) + record.appId;
    }
    return QStringLiteral("c%1/").arg(record.client) + record.appId;
}

void X11Workspace::applyModel(Reports& reports) {
    modelDirty_ = false;
    for (const auto& app : instances_) {
        app->windows_.clear();
    }
    auto assign = [&](X11WindowRecord& record) {
        if (!record.known) {
            return;
        }
        const QString key = instanceKey(record);
        auto found = instancesByKey_.find(key);
        if (found == instancesByKey_.end()) {
            if (!record.listed) {
                return;
            }
            auto app = std::make_shared<X11RunningApplication>(this, record.processIdentifier,
                                                               record.appId, record.displayName);
            found = instancesByKey_.insert(key, app);
            instances_.append(app);
            reports.launched.append(app);
            reports.listChanged = true;
        }
        found.value()->windows_.append(record.window);
    };
    // The client list's order is the order in which the apps appeared.
    for (xcb_window_t window : std::as_const(clientList_)) {
        const auto found = windows_.find(window);
        if (found != windows_.end()) {
            assign(found->second);
        }
    }
    for (auto& [window, record] : windows_) {
        if (!record.listed) {
            assign(record);
        }
    }

    QSet<const X11RunningApplication*> active;
    xcb_window_t window = activeWindow_;
    // Focus passes through no window on its way from one window to the next, and sits on none
    // while the pointer is on the desktop: neither moves the front to another app.
    const bool keepFront = activeWindow_ == XCB_NONE;
    for (int depth = 0; depth < kMaxTransientDepth && window != XCB_NONE; ++depth) {
        const auto found = windows_.find(window);
        if (found == windows_.end()) {
            window = window == activeWindow_ ? activeTransientFor_ : XCB_NONE;
            continue;
        }
        if (found->second.known) {
            const auto app = instancesByKey_.constFind(instanceKey(found->second));
            if (app != instancesByKey_.cend()) {
                active.insert(app->get());
            }
        }
        window = found->second.transientFor;
    }

    QSet<quint32> clientsSeen;
    for (const auto& [id, record] : windows_) {
        clientsSeen.insert(record.client);
    }
    endedClients_.intersect(clientsSeen);

    for (auto it = instances_.begin(); it != instances_.end();) {
        X11RunningApplication& app = **it;
        bool regular = false;
        bool allHidden = true;
        for (xcb_window_t w : std::as_const(app.windows_)) {
            const X11WindowRecord& record = windows_.at(w);
            if (record.isRegular()) {
                regular = true;
                allHidden &= record.hidden;
            }
        }
        const bool wasActive = app.active_;
        app.regular_ = regular;
        app.hidden_ = regular && allHidden;
        app.active_ = keepFront ? app.active_ : active.contains(&app);
        if (wasActive && !app.active_) {
            reports.deactivated.append(*it);
        }
        // Without a process, the windows are the instance's life.
        if (app.processIdentifier_ < 0 && app.windows_.isEmpty()) {
            detach(app);
            reports.terminated.append(*it);
            reports.listChanged = true;
            it = instances_.erase(it);
            continue;
        }
        ++it;
    }
}

void X11Workspace::detach(X11RunningApplication& app) {
    app.terminated_ = true;
    app.active_ = false;
    app.workspace_ = nullptr;
    for (auto it = instancesByKey_.begin(); it != instancesByKey_.end();) {
        if (it.value().get() == &app) {
            it = instancesByKey_.erase(it);
        } else {
            ++it;
        }
    }
}

void X11Workspace::onProcessEnded(qint32 processIdentifier) {
    Reports reports;
    for (auto it = instances_.begin(); it != instances_.end();) {
        X11RunningApplication& app = **it;
        if (app.processIdentifier_ != processIdentifier) {
            ++it;
            continue;
        }
        if (app.active_) {
            reports.deactivated.append(*it);
        }
        detach(app);
        reports.terminated.append(*it);
        reports.listChanged = true;
        it = instances_.erase(it);
    }
    // Windows that outlive their process were left to a child; they are now a client without a
    // known process, and nothing later learned under this id is theirs.
    for (auto& [window, record] : windows_) {
        if (record.processIdentifier == processIdentifier) {
            record.processIdentifier = -1;
            endedClients_.insert(record.client);
        }
    }
    sandboxAppIds_.remove(processIdentifier);
    const auto watch = watches_.find(processIdentifier);
    if (watch != watches_.end()) {
        // We are inside its signal.
        watch->second.release()->deleteLater();
        watches_.erase(watch);
    }
    if (!lost_) {
        applyModel(reports);
    }
    emitReports(reports);
}

void X11Workspace::emitReports(const Reports& reports) {
    for (const auto& app : reports.deactivated) {
        emit applicationDeactivated(app);
    }
    for (const auto& app : reports.terminated) {
        emit applicationTerminated(app);
    }
    for (const auto& app : reports.launched) {
        emit applicationLaunched(app);
    }
    if (reports.listChanged) {
        emit runningApplicationsChanged();
    }
}

bool X11Workspace::checkConnection() {
    if (lost_) {
        return false;
    }
    if (xcb_connection_has_error(connection_) == 0) {
        return true;
    }
    lost_ = true;
    if (notifier_) {
        notifier_->setEnabled(false);
    }
    QObject::disconnect(aboutToBlock_);
    // Reported from the loop, never from inside a caller's request.
    QTimer::singleShot(0, this, [this] { emit connectionLost(); });
    return false;
}

bool X11Workspace::mayActOn(const X11RunningApplication& app) const {
    return !lost_ && !app.terminated_ && app.processIdentifier_ != ownProcess_;
}

void X11Workspace::hideInstance(const X11RunningApplication& app) {
    if (!mayActOn(app)) {
        return;
    }
    for (xcb_window_t window : app.windows_) {
        const auto found = windows_.find(window);
        if (found == windows_.end() || !found->second.isRegular()) {
            continue;
        }
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = changeStateAtom_;
        message.data.data32[0] = XCB_ICCCM_WM_STATE_ICONIC;
        xcb_send_event(connection_, 0, root_,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
        ++requestCount_;
    }
    xcb_flush(connection_);
    checkConnection();
}

bool X11Workspace::terminateInstance(const X11RunningApplication& app) {
    if (!mayActOn(app)) {
        return false;
    }
    int sent = 0;
    for (xcb_window_t window : app.windows_) {
        const auto found = windows_.find(window);
        if (found == windows_.end() || !found->second.supportsDelete) {
            continue;
        }
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = ewmh_.WM_PROTOCOLS;
        message.data.data32[0] = deleteWindowAtom_;
        message.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&message));
        ++requestCount_;
        ++sent;
    }
    if (sent == 0) {
        return false;
    }
    xcb_flush(connection_);
    return checkConnection();
}

} // namespace lullwick
