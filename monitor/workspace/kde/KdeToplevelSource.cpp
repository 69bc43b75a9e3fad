// SPDX-License-Identifier: GPL-3.0-or-later
#include "KdeToplevelSource.h"

#include "plasma-window-management-client-protocol.h"

#include <QAbstractEventDispatcher>
#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <wayland-client.h>

namespace lullwick {

namespace {

// These bits are used in both directions: `onState` tests them in the flags KWin sends, and
// `setState` sends `kActive` and `kMinimized` back as requests.
constexpr quint32 kActive = ORG_KDE_PLASMA_WINDOW_MANAGEMENT_STATE_ACTIVE;
constexpr quint32 kMinimized = ORG_KDE_PLASMA_WINDOW_MANAGEMENT_STATE_MINIMIZED;
constexpr quint32 kCloseable = ORG_KDE_PLASMA_WINDOW_MANAGEMENT_STATE_CLOSEABLE;
constexpr quint32 kSkipTaskbar = ORG_KDE_PLASMA_WINDOW_MANAGEMENT_STATE_SKIPTASKBAR;

// Decodes the UTF-8 strings of the protocol. Null becomes an empty string, which `addWindow` then
// refuses as a UUID.
QString text(const char* value) {
    return value != nullptr ? QString::fromUtf8(value) : QString();
}

} // namespace

/// One window KWin announced, with what it told about it so far.
struct KdeToplevelSource::Record {
    // Plain back pointer: the owner holds the record in `records_`, so it outlives it.
    KdeToplevelSource* owner = nullptr;
    // No destructor releases this. `removeRecord` and `disconnect` destroy it before they drop the
    // record, because its listener holds the record's address.
    org_kde_plasma_window* proxy = nullptr;
    // KWin's name for the window, used here only to refuse a second announcement. Callers know the
    // window by `value.id` instead.
    QString uuid;
    ToplevelWindow value;
    /// KWin sent everything it knows at first (`initial_state`); listed from then on.
    bool described = false;

    void changed() const {
        if (described) {
            owner->dirty_ = true;
            owner->touched_.insert(value.id);
        }
    }

    static Record& of(void* data) { return *static_cast<Record*>(data); }

    static void onTitle(void* data, org_kde_plasma_window* /*window*/, const char* title) {
        Record& r = of(data);
        r.value.title = text(title);
        r.changed();
    }
    static void onAppId(void* data, org_kde_plasma_window* /*window*/, const char* appId) {
        Record& r = of(data);
        r.value.appId = text(appId);
        r.changed();
    }
    // The flags are the full state, not a difference, so a missing bit clears its field: `kActive
    // | kCloseable` leaves the window active and closeable, and neither minimized nor skipped in
    // the taskbar.
    static void onState(void* data, org_kde_plasma_window* /*window*/, uint32_t flags) {
        Record& r = of(data);
        r.value.active = (flags & kActive) != 0;
        r.value.minimized = (flags & kMinimized) != 0;
        r.value.closeable = (flags & kCloseable) != 0;
        r.value.skipTaskbar = (flags & kSkipTaskbar) != 0;
        r.changed();
    }
    // `removeRecord` frees the record this event was delivered to, so `r` must not be touched
    // after the call.
    static void onUnmapped(void* data, org_kde_plasma_window* /*window*/) {
        Record& r = of(data);
        r.owner->removeRecord(&r);
    }
    // `described` has to be set before `changed()`, which otherwise would not mark the list dirty
    // and the window would stay out of it.
    static void onInitialState(void* data, org_kde_plasma_window* /*window*/) {
        Record& r = of(data);
        r.described = true;
        r.changed();
    }
    static void onParent(void* data, org_kde_plasma_window* /*window*/,
                         org_kde_plasma_window* parent) {
        Record& r = of(data);
        // Every window proxy on this connection is ours, so its user data is its record.
        const auto* parentRecord =
            parent != nullptr ? static_cast<const Record*>(
                                    wl_proxy_get_user_data(reinterpret_cast<wl_proxy*>(parent)))
                              : nullptr;
        // Stores our own number of the parent, not its proxy, so nothing dangles when the parent
        // goes away; 0 means no parent. The parent need not be described yet, as its id is given
        // out in `addWindow`.
        r.value.parent = parentRecord != nullptr ? parentRecord->value.id : 0;
        r.changed();
    }
    static void onPid(void* data, org_kde_plasma_window* /*window*/, uint32_t pid) {
        Record& r = of(data);
        // Anything that does not fit a positive `qint32` becomes -1: 4321 is kept, while 0 and
        // 3000000000 both give -1.
        r.value.processIdentifier = pid > 0 && pid <= INT32_MAX ? static_cast<qint32>(pid) : -1;
        r.changed();
    }
    // What the list does not carry.
    static void ignoreInt(void*, org_kde_plasma_window*, int32_t) {}
    static void ignoreString(void*, org_kde_plasma_window*, const char*) {}
    static void ignoreNothing(void*, org_kde_plasma_window*) {}
    static void ignoreGeometry(void*, org_kde_plasma_window*, int32_t, int32_t, uint32_t,
                               uint32_t) {}
    static void ignoreMenu(void*, org_kde_plasma_window*, const char*, const char*) {}

    // Events of protocol versions above the one bound never come; newer headers declare them,
    // older ones do not, so they are left empty rather than named.
    static constexpr org_kde_plasma_window_listener kListener = [] {
        org_kde_plasma_window_listener listener{};
        listener.title_changed = onTitle;
        listener.app_id_changed = onAppId;
        listener.state_changed = onState;
        listener.virtual_desktop_changed = ignoreInt;
        listener.themed_icon_name_changed = ignoreString;
        listener.unmapped = onUnmapped;
        listener.initial_state = onInitialState;
        listener.parent_window = onParent;
        listener.geometry = ignoreGeometry;
        listener.icon_changed = ignoreNothing;
        listener.pid_changed = onPid;
        listener.virtual_desktop_entered = ignoreString;
        listener.virtual_desktop_left = ignoreString;
        listener.application_menu = ignoreMenu;
        listener.activity_entered = ignoreString;
        listener.activity_left = ignoreString;
        listener.resource_name_changed = ignoreString;
        return listener;
    }();
};

// The dispatcher's `aboutToBlock` drives all publishing after construction, so the thread needs
// its event dispatcher before this object is built.
KdeToplevelSource::KdeToplevelSource(const QString& display, QObject* parent)
    : ToplevelSource(parent), displayName_(display) {
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(thread())) {
        aboutToBlock_ = connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                                &KdeToplevelSource::onAboutToBlock);
    }
    connectToDisplay();
    if (display_ == nullptr) {
        // Nobody has read anything yet, so there is no batch to wait for.
        settled_ = pendingSettled_;
        // Set directly, without a signal, as nobody can be connected yet. `announce_` stays set,
        // so the first `onAboutToBlock` still emits `windowsChanged`.
        sight_ = pendingSight_;
    }
}

KdeToplevelSource::~KdeToplevelSource() {
    // Qualified because this class has its own `disconnect()`, which hides the one of QObject and
    // tears down the Wayland connection.
    QObject::disconnect(aboutToBlock_);
    disconnect();
}

void KdeToplevelSource::connectToDisplay() {
    static const wl_registry_listener registryListener = {
        .global = onGlobal,
        .global_remove = onGlobalRemove,
    };
    // Resets what belongs to one connection. `published_` and `pendingSight_` are left alone, so
    // readers keep the old list and sight until the new connection has answered.
    pendingSettled_ = false;
    settleStage_ = 0;
    broken_ = false;
    offeredTooOld_ = false;
    const QByteArray name = displayName_.toLocal8Bit();
    // With a null name libwayland picks the display from the environment.
    display_ = wl_display_connect(name.isEmpty() ? nullptr : name.constData());
    if (display_ == nullptr) {
        // A failed connection counts as settled, since no answer will come. `announce_` makes it
        // known even when the sight was already `lost`.
        pendingSettled_ = true;
        announce_ = true;
        setSight(WorkspaceSight::lost);
        return;
    }
    registry_ = wl_display_get_registry(display_);
    ++requestCount_;
    wl_registry_add_listener(registry_, &registryListener, this);
    // The globals come before the answer to this, so its answer says whether KWin offered ours.
    requestSync();

    // The descriptor belongs to the display, so `disconnect` deletes both notifiers before it
    // closes the connection.
    const int fd = wl_display_get_fd(display_);
    readNotifier_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(readNotifier_, &QSocketNotifier::activated, this, &KdeToplevelSource::onReadable);
    writeNotifier_ = new QSocketNotifier(fd, QSocketNotifier::Write, this);
    // A socket is writable nearly all the time, so this notifier would keep waking the loop.
    // `flush` enables it only while output is stuck.
    writeNotifier_->setEnabled(false);
    connect(writeNotifier_, &QSocketNotifier::activated, this, &KdeToplevelSource::flush);
    // Requests are only buffered until now; without this KWin would not see them before the next
    // flush.
    flush();
}

// KWin handles requests in order, so the answer arrives after the events caused by earlier
// requests. Only one sync is under way at a time, as `sync_` holds a single callback.
void KdeToplevelSource::requestSync() {
    static const wl_callback_listener listener = {.done = onSyncDone};
    sync_ = wl_display_sync(display_);
    ++requestCount_;
    wl_callback_add_listener(sync_, &listener, this);
}

void KdeToplevelSource::probe() {
    static const wl_callback_listener listener = {.done = onProbeDone};
    probe_ = wl_display_sync(display_);
    ++requestCount_;
    wl_callback_add_listener(probe_, &listener, this);
}

void KdeToplevelSource::disconnect() {
    delete readNotifier_;
    readNotifier_ = nullptr;
    delete writeNotifier_;
    writeNotifier_ = nullptr;
    for (const std::unique_ptr<Record>& record : records_) {
        // Destroying is a request, which a broken connection no longer takes.
        if (!broken_) {
            org_kde_plasma_window_destroy(record->proxy);
            ++requestCount_;
        } else {
            wl_proxy_destroy(reinterpret_cast<wl_proxy*>(record->proxy));
        }
    }
    records_.clear();
    uuids_.clear();
    byId_.clear();
    touched_.clear();
    gone_.clear();
    compareWhole_ = true;
    if (sync_ != nullptr) {
        wl_callback_destroy(sync_);
        sync_ = nullptr;
    }
    if (probe_ != nullptr) {
        wl_callback_destroy(probe_);
        probe_ = nullptr;
    }
    probeAgain_ = false;
    if (management_ != nullptr) {
        org_kde_plasma_window_management_destroy(management_);
        management_ = nullptr;
    }
    if (registry_ != nullptr) {
        wl_registry_destroy(registry_);
        registry_ = nullptr;
    }
    if (display_ != nullptr) {
        wl_display_flush(display_);
        wl_display_disconnect(display_);
        display_ = nullptr;
    }
    version_ = 0;
    managementName_ = 0;
}

// Reconnects only where a new connection can change the outcome. It checks the pending sight, so a
// loss noticed in this turn of the loop already counts.
void KdeToplevelSource::fixSight() {
    if (pendingSight_ != WorkspaceSight::notPermitted && pendingSight_ != WorkspaceSight::lost) {
        return;
    }
    // The list of the old connection stays until the new one has told everything again.
    disconnect();
    connectToDisplay();
}

void KdeToplevelSource::onReadable() {
    if (display_ == nullptr || broken_) {
        return;
    }
    // `wl_display_prepare_read` refuses while events are queued, so these are dispatched until it
    // succeeds. After that the read must follow, or other readers of the display would wait for
    // it.
    while (wl_display_prepare_read(display_) != 0) {
        if (wl_display_dispatch_pending(display_) < 0) {
            markLost();
            return;
        }
    }
    // Cancels the read itself on failure; a spurious wake-up (EAGAIN) is no failure.
    wl_display_read_events(display_);
    // Runs the listeners for what was just read. The error check also catches a failed read, whose
    // own result is not looked at.
    if (wl_display_dispatch_pending(display_) < 0 || wl_display_get_error(display_) != 0) {
        markLost();
    }
}

// Runs after requests, before the loop sleeps, and when the write notifier fires. It switches that
// notifier on or off according to whether everything went out.
void KdeToplevelSource::flush() {
    if (display_ == nullptr || broken_) {
        return;
    }
    if (wl_display_flush(display_) >= 0) {
        writeNotifier_->setEnabled(false);
    } else if (errno == EAGAIN) {
        // The socket is full; the rest goes out once KWin has read some.
        writeNotifier_->setEnabled(true);
    } else {
        markLost();
    }
}

void KdeToplevelSource::onAboutToBlock() {
    if (display_ != nullptr && !broken_) {
        // Events another reader of this thread took off the socket would wait otherwise.
        if (wl_display_dispatch_pending(display_) < 0) {
            markLost();
        }
        flush();
    }
    bool windowsChangedNow = announce_;
    announce_ = false;
    if (dirty_ && pendingSettled_) {
        dirty_ = false;
        // A change is what makes KWin send its stacking order; whether that still reached us
        // shows only in how KWin takes a request. One on its way at a time: the next goes when
        // it is answered.
        if (probe_ != nullptr) {
            probeAgain_ = true;
        } else if (display_ != nullptr && !broken_ && management_ != nullptr) {
            probe();
            flush();
        }
        windowsChangedNow |= publish();
    } else {
        changes_.changed.clear();
        changes_.removed.clear();
    }
    settled_ = pendingSettled_;
    const bool sightChangedNow = sight_ != pendingSight_;
    sight_ = pendingSight_;
    if (sightChangedNow) {
        windowsChangedNow = true;
        emit sightChanged();
    }
    if (windowsChangedNow) {
        ++changes_.batch;
        emit windowsChanged();
    }
}

bool KdeToplevelSource::publish() {
    changes_.changed.clear();
    changes_.removed.clear();
    if (compareWhole_) {
        compareWhole_ = false;
        touched_.clear();
        gone_.clear();
        std::map<quint64, ToplevelWindow> next;
        for (const std::unique_ptr<Record>& record : records_) {
            if (record->described) {
                const auto before = published_.find(record->value.id);
                if (before == published_.end() || before->second != record->value) {
                    changes_.changed.append(record->value.id);
                }
                next.emplace(record->value.id, record->value);
            }
        }
        for (const auto& [id, window] : published_) {
            if (next.count(id) == 0) {
                changes_.removed.append(id);
            }
        }
        published_ = std::move(next);
    } else {
        for (const quint64 id : std::as_const(gone_)) {
            if (published_.erase(id) != 0) {
                changes_.removed.append(id);
            }
        }
        gone_.clear();
        for (const quint64 id : std::as_const(touched_)) {
            const Record* record = byId_.value(id);
            if (record == nullptr || !record->described) {
                continue;
            }
            const auto before = published_.find(id);
            if (before == published_.end()) {
                published_.emplace(id, record->value);
                changes_.changed.append(id);
            } else if (before->second != record->value) {
                before->second = record->value;
                changes_.changed.append(id);
            }
        }
        touched_.clear();
        // Ids rise in the order KWin announced the windows, which is the list's order.
        std::sort(changes_.changed.begin(), changes_.changed.end());
    }
    if (changes_.changed.isEmpty() && changes_.removed.isEmpty()) {
        return false;
    }
    publishedAsList_ = {};
    publishedAsListKept_ = false;
    return true;
}

QList<ToplevelWindow> KdeToplevelSource::windows() const {
    if (!publishedAsListKept_) {
        publishedAsList_.reserve(static_cast<qsizetype>(published_.size()));
        for (const auto& [id, window] : published_) {
            publishedAsList_.append(window);
        }
        publishedAsListKept_ = true;
    }
    return publishedAsList_;
}

const ToplevelWindow* KdeToplevelSource::window(quint64 id) const {
    const auto found = published_.find(id);
    return found == published_.end() ? nullptr : &found->second;
}

// Can run inside a listener while libwayland is dispatching, so it only sets flags and silences
// the notifiers. The proxies and the display stay until `fixSight` or the destructor calls
// `disconnect`.
void KdeToplevelSource::markLost() {
    broken_ = true;
    if (readNotifier_ != nullptr) {
        readNotifier_->setEnabled(false);
    }
    if (writeNotifier_ != nullptr) {
        writeNotifier_->setEnabled(false);
    }
    // A connection lost during the first listing must settle too, as its remaining sync answers
    // will not come.
    pendingSettled_ = true;
    announce_ = true;
    setSight(WorkspaceSight::lost);
}

// Changes only the pending value; `onAboutToBlock` copies it and emits the signal, so no slot runs
// in the middle of event dispatch.
void KdeToplevelSource::setSight(WorkspaceSight sight) {
    pendingSight_ = sight;
}

KdeToplevelSource::Record* KdeToplevelSource::find(quint64 window) const {
    Record* record = byId_.value(window);
    return record != nullptr && record->described ? record : nullptr;
}

bool KdeToplevelSource::canRequest() const {
    return display_ != nullptr && !broken_ && pendingSettled_ &&
           pendingSight_ == WorkspaceSight::complete;
}

// The flag is passed as mask and as value: the mask limits the request to that bit and the value
// turns it on. The record is not changed here; the new state shows once KWin reports it through
// `onState`.
void KdeToplevelSource::setState(quint64 window, quint32 flag) {
    if (!canRequest()) {
        return;
    }
    if (Record* record = find(window)) {
        org_kde_plasma_window_set_state(record->proxy, flag, flag);
        ++requestCount_;
        flush();
    }
}

void KdeToplevelSource::minimize(quint64 window) {
    setState(window, kMinimized);
}

void KdeToplevelSource::activate(quint64 window) {
    setState(window, kActive);
}

// True means the request was issued and the connection still held, not that the window closed. The
// window leaves the list when `onUnmapped` arrives.
bool KdeToplevelSource::close(quint64 window) {
    if (!canRequest()) {
        return false;
    }
    Record* record = find(window);
    if (record == nullptr) {
        return false;
    }
    // KWin sends the window's own close (xdg_toplevel.close, WM_DELETE_WINDOW), as its title
    // bar button does, so an app with unsaved work can ask.
    org_kde_plasma_window_close(record->proxy);
    ++requestCount_;
    flush();
    // Read again because `flush` may just have marked the connection lost.
    return !broken_;
}

void KdeToplevelSource::addWindow(const char* uuid) {
    const QString id = text(uuid);
    if (management_ == nullptr || id.isEmpty() || uuids_.contains(id)) {
        return;
    }
    uuids_.insert(id);
    auto record = std::make_unique<Record>();
    record->owner = this;
    record->uuid = id;
    record->value.id = nextId_++;
    byId_.insert(record->value.id, record.get());
    record->proxy = org_kde_plasma_window_management_get_window_by_uuid(management_, uuid);
    ++requestCount_;
    org_kde_plasma_window_add_listener(record->proxy, &Record::kListener, record.get());
    records_.push_back(std::move(record));
}

void KdeToplevelSource::removeRecord(Record* record) {
    const auto it = std::find_if(
        records_.begin(), records_.end(),
        [record](const std::unique_ptr<Record>& candidate) { return candidate.get() == record; });
    if (it == records_.end()) {
        return;
    }
    if ((*it)->described) {
        dirty_ = true;
        gone_.append((*it)->value.id);
    }
    touched_.remove((*it)->value.id);
    byId_.remove((*it)->value.id);
    uuids_.remove((*it)->uuid);
    org_kde_plasma_window_destroy((*it)->proxy);
    ++requestCount_;
    records_.erase(it);
}

void KdeToplevelSource::onGlobal(void* data, wl_registry* registry, uint32_t name,
                                 const char* interface, uint32_t version) {
    auto* self = static_cast<KdeToplevelSource*>(data);
    if (std::strcmp(interface, org_kde_plasma_window_management_interface.name) != 0 ||
        self->management_ != nullptr) {
        return;
    }
    if (version < kMinVersion) {
        // Too old to name windows by UUID; such a KWin is not followed.
        self->offeredTooOld_ = true;
        return;
    }
    static constexpr org_kde_plasma_window_management_listener listener = [] {
        org_kde_plasma_window_management_listener l{};
        l.show_desktop_changed = onShowDesktopChanged;
        l.window = onWindow;
        l.stacking_order_changed = onStackingOrderChanged;
        l.stacking_order_uuid_changed = onStackingOrderUuidChanged;
        l.window_with_uuid = onWindowWithUuid;
        return l;
    }();
    self->version_ = std::min(version, kMaxVersion);
    self->managementName_ = name;
    ++self->requestCount_;
    self->management_ = static_cast<org_kde_plasma_window_management*>(wl_registry_bind(
        registry, name, &org_kde_plasma_window_management_interface, self->version_));
    org_kde_plasma_window_management_add_listener(self->management_, &listener, self);
}

void KdeToplevelSource::onGlobalRemove(void* data, wl_registry* /*registry*/, uint32_t name) {
    auto* self = static_cast<KdeToplevelSource*>(data);
    if (self->management_ != nullptr && name == self->managementName_) {
        // KWin withdrew the list (it is shutting down); what was seen stays as it was.
        self->markLost();
    }
}

// With the global bound, it takes three answers to settle. The first (stage 0) follows the
// globals, the second (stage 1) the window announcements, the third (stage 2) their descriptions.
// Without it, the first answer settles at once.
void KdeToplevelSource::onSyncDone(void* data, wl_callback* callback, uint32_t /*serial*/) {
    auto* self = static_cast<KdeToplevelSource*>(data);
    wl_callback_destroy(callback);
    // Cleared so that `disconnect` does not destroy the callback a second time; `requestSync` may
    // set it again below.
    self->sync_ = nullptr;
    if (self->management_ != nullptr && self->settleStage_ < 2) {
        // The windows come after the bind, and their descriptions after our requests for them:
        // one more answer for each, and the first list is whole.
        ++self->settleStage_;
        self->requestSync();
        return;
    }
    self->pendingSettled_ = true;
    // Forces a comparison even if no window was described, so reconnecting to an empty desktop
    // clears the old list.
    self->dirty_ = true;
    // Settling is news even when the sight stays and the list is empty.
    self->announce_ = true;
    if (self->management_ != nullptr) {
        self->setSight(WorkspaceSight::complete);
    } else {
        // Offered but unusable is not a matter of permission.
        self->setSight(self->offeredTooOld_ ? WorkspaceSight::unsupportedDesktop
                                            : WorkspaceSight::notPermitted);
    }
}

void KdeToplevelSource::onProbeDone(void* data, wl_callback* callback, uint32_t /*serial*/) {
    auto* self = static_cast<KdeToplevelSource*>(data);
    wl_callback_destroy(callback);
    self->probe_ = nullptr;
    if (self->probeAgain_) {
        self->probeAgain_ = false;
        // Sent when the loop is about to block, with whatever else is due.
        self->probe();
    }
}

// Does nothing, like the other unused handlers below, but the listener table needs an entry for
// the event.
void KdeToplevelSource::onShowDesktopChanged(void*, org_kde_plasma_window_management*, uint32_t) {}

// The numeric window ids are deprecated and gone from Plasma 6; windows are known by UUID.
void KdeToplevelSource::onWindow(void*, org_kde_plasma_window_management*, uint32_t) {}

void KdeToplevelSource::onStackingOrderChanged(void*, org_kde_plasma_window_management*,
                                               wl_array*) {}

void KdeToplevelSource::onStackingOrderUuidChanged(void*, org_kde_plasma_window_management*,
                                                   const char*) {}

void KdeToplevelSource::onWindowWithUuid(void* data, org_kde_plasma_window_management*,
                                         uint32_t /*id*/, const char* uuid) {
    static_cast<KdeToplevelSource*>(data)->addWindow(uuid);
}

} // namespace lullwick
