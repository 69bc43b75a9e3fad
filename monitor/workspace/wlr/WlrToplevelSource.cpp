// SPDX-License-Identifier: GPL-3.0-or-later
#include "WlrToplevelSource.h"

#include "SwayWindowMatch.h"
#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"

#include <QByteArray>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <wayland-client.h>

namespace lullwick {

namespace {

// Keeps a list of desktop windows from the Wayland toplevel protocol, enriched with what sway's
// IPC tells when a socket is given. Protocol events fill the pending half of a window, `done`
// makes them current, and the window's id goes into `dirty_`. IPC trees and events go into
// `pairs_`. Both sides then schedule one zero-delay batch, and `applyBatch` alone turns the
// gathered state into `listed_` and emits the change. New windows may be held back until sway has
// answered, so that they are first listed with their process known.
constexpr uint32_t kManagerVersion = 3;
// Waiting for the first IPC tree that was asked for: the window came before sway answered.
constexpr quint64 kFirstTree = std::numeric_limits<quint64>::max();

} // namespace

// Owned by `toplevels_` through a unique_ptr. Its address is the user data of the protocol handle,
// so the object must stay where it is until the handle is destroyed.
struct WlrToplevelSource::Toplevel {
    WlrToplevelSource* source = nullptr;
    zwlr_foreign_toplevel_handle_v1* handle = nullptr;
    quint64 id = 0;
    // What the last `done` made true.
    QString title;
    QString appId;
    bool activated = false;
    bool minimized = false;
    // Held as an id and not as a pointer, since the parent may close first; 0 means none.
    quint64 parent = 0;
    // Set by the first `done` and not cleared again. Before that the window has no complete
    // description and is not listed.
    bool announced = false;
    // What came since.
    QString nextTitle;
    QString nextAppId;
    bool nextActivated = false;
    bool nextMinimized = false;
    quint64 nextParent = 0;
    // On sway: the IPC tree, or the IPC sync, that must have been read before the window is
    // listed.
    quint64 awaitedTree = 0;
    quint64 awaitedSync = 0;
    // Older windows have a lower age. wlroots up to 0.18 (sway 1.10) sends the windows that
    // exist when the manager is bound newest first, later ones oldest first (see
    // `judgeInitialOrder`); windows that come later come as they open.
    qint64 age = 0;
};

// The C callbacks of libwayland. The user data is a Toplevel for events of a window handle and the
// source itself for all others, so a callback must be registered with the matching pointer.
struct WlrListeners {
    using Source = WlrToplevelSource;
    using Toplevel = WlrToplevelSource::Toplevel;

    static Toplevel* of(void* data) { return static_cast<Toplevel*>(data); }

    static void title(void* data, zwlr_foreign_toplevel_handle_v1*, const char* title) {
        of(data)->nextTitle = QString::fromUtf8(title);
        ++of(data)->source->eventCount_;
    }
    static void appId(void* data, zwlr_foreign_toplevel_handle_v1*, const char* appId) {
        of(data)->nextAppId = QString::fromUtf8(appId);
        ++of(data)->source->eventCount_;
    }
    // Outputs are of no interest here, but libwayland aborts when an event meets a null listener
    // entry, so the empty functions have to stay.
    static void outputEnter(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}
    static void outputLeave(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}
    static void state(void* data, zwlr_foreign_toplevel_handle_v1*, wl_array* states) {
        Toplevel* toplevel = of(data);
        // The event carries the whole set of states and not a difference, so both flags start from
        // false; an empty array means neither active nor minimized.
        toplevel->nextActivated = false;
        toplevel->nextMinimized = false;
        const auto* entry = static_cast<const uint32_t*>(states->data);
        // The array's size is in bytes: 8 bytes are two states.
        const size_t count = states->size / sizeof(uint32_t);
        for (size_t i = 0; i < count; ++i) {
            toplevel->nextActivated |= entry[i] == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED;
            toplevel->nextMinimized |= entry[i] == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_MINIMIZED;
        }
        ++toplevel->source->eventCount_;
    }
    static void done(void* data, zwlr_foreign_toplevel_handle_v1*) {
        Toplevel* toplevel = of(data);
        Source* source = toplevel->source;
        ++source->eventCount_;
        // Decided before `announced` is set below, because only the first `done` may make a window
        // wait. A window that is already listed is not withdrawn for later changes.
        if (!toplevel->announced && source->ipc_ != nullptr && !source->ipcSettled_) {
            toplevel->awaitedTree = kFirstTree;
        } else if (!toplevel->announced && source->ipc_ != nullptr && source->ipc_->isReady()) {
            // sway tells the window's "new" event before it reads our sync, and that event
            // carries the window's process.
            toplevel->awaitedSync = source->ipc_->requestSync();
        }
        toplevel->announced = true;
        toplevel->title = toplevel->nextTitle;
        toplevel->appId = toplevel->nextAppId;
        toplevel->activated = toplevel->nextActivated;
        toplevel->minimized = toplevel->nextMinimized;
        // Counts the windows that have a parent: going from none to 5 adds one, from 5 to 7 adds
        // nothing, from 5 to none takes one away. `closed` uses the count to skip its search.
        source->withParent_ +=
            (toplevel->nextParent != 0 ? 1 : 0) - (toplevel->parent != 0 ? 1 : 0);
        toplevel->parent = toplevel->nextParent;
        source->dirty_.insert(toplevel->id);
        // Needs the waits set above. While the id is in `held_` the window is not listed, and
        // `applyBatch` lets it go.
        if (source->isHeldBack(*toplevel)) {
            source->held_.insert(toplevel->id);
        }
        source->scheduleBatch();
    }
    static void closed(void* data, zwlr_foreign_toplevel_handle_v1*) {
        Toplevel* toplevel = of(data);
        Source* source = toplevel->source;
        ++source->eventCount_;
        zwlr_foreign_toplevel_handle_v1_destroy(toplevel->handle);
        // The id is copied because the toplevel is freed at the end of this function while the id
        // is still needed.
        const quint64 id = toplevel->id;
        source->byId_.remove(id);
        source->pairs_.removeToplevel(id);
        source->dirty_.remove(id);
        source->held_.remove(id);
        // A window that closes before it was ever listed leaves without a word; only listed ones
        // are reported as removed.
        if (source->listed_.count(id) != 0) {
            source->closed_.append(id);
        }
        // The closing window's own parent is taken off first, so the search below runs only if
        // some other window has a parent.
        source->withParent_ -= toplevel->parent != 0 ? 1 : 0;
        auto& list = source->toplevels_;
        if (source->withParent_ > 0) {
            for (const auto& entry : list) {
                if (entry->parent == id) {
                    // Its dialogs are listed without a parent from now on.
                    source->dirty_.insert(entry->id);
                }
            }
        }
        // This frees the toplevel, so nothing after it may use that pointer.
        list.erase(std::find_if(list.begin(), list.end(),
                                [&](const auto& entry) { return entry.get() == toplevel; }));
        source->scheduleBatch();
    }
    static void parent(void* data, zwlr_foreign_toplevel_handle_v1*,
                       zwlr_foreign_toplevel_handle_v1* parent) {
        const auto* other =
            parent == nullptr
                ? nullptr
                : static_cast<Toplevel*>(zwlr_foreign_toplevel_handle_v1_get_user_data(parent));
        // Kept as pending like the title, and made current with the next `done`.
        of(data)->nextParent = other == nullptr ? 0 : other->id;
        ++of(data)->source->eventCount_;
    }

    // The entries are positional and must stay in the order in which the protocol declares its
    // events.
    static constexpr zwlr_foreign_toplevel_handle_v1_listener handle = {
        title, appId, outputEnter, outputLeave, state, done, closed, parent,
    };

    static void toplevel(void* data, zwlr_foreign_toplevel_manager_v1*,
                         zwlr_foreign_toplevel_handle_v1* handle) {
        auto* source = static_cast<Source*>(data);
        auto toplevel = std::make_unique<Toplevel>();
        toplevel->source = source;
        toplevel->handle = handle;
        toplevel->id = source->nextId_++;
        // While the initial list comes in, each further window gets a lower age than the one
        // before; afterwards ages rise. With both counts at zero, three initial windows get 0, -1
        // and -2 and the next ones 1 and 2. An age of 0 or less thus marks a window of the initial
        // list.
        toplevel->age =
            source->initialListKnown_ ? ++source->laterCount_ : -(source->initialCount_++);
        // The pointer stays valid when the unique_ptr moves into the list below, since only the
        // ownership moves and not the object.
        zwlr_foreign_toplevel_handle_v1_add_listener(handle, &WlrListeners::handle, toplevel.get());
        source->byId_.insert(toplevel->id, toplevel.get());
        source->toplevels_.push_back(std::move(toplevel));
        ++source->eventCount_;
    }
    static void finished(void* data, zwlr_foreign_toplevel_manager_v1* manager) {
        auto* source = static_cast<Source*>(data);
        // The compositor destroys the manager right after this event.
        zwlr_foreign_toplevel_manager_v1_destroy(manager);
        // Cleared so that the destructor does not destroy the manager a second time.
        source->manager_ = nullptr;
        source->lose();
    }

    static constexpr zwlr_foreign_toplevel_manager_v1_listener manager = {toplevel, finished};

    static void global(void* data, wl_registry* registry, uint32_t name, const char* interface,
                       uint32_t version) {
        auto* source = static_cast<Source*>(data);
        // Only the first manager and the first seat are bound. The version is the lower of both
        // sides: an offer of 2 binds 2, an offer of 5 binds 3, because asking for more than is
        // offered is a protocol error.
        if (std::strcmp(interface, zwlr_foreign_toplevel_manager_v1_interface.name) == 0 &&
            source->manager_ == nullptr) {
            source->manager_ = static_cast<zwlr_foreign_toplevel_manager_v1*>(
                wl_registry_bind(registry, name, &zwlr_foreign_toplevel_manager_v1_interface,
                                 std::min(version, kManagerVersion)));
            zwlr_foreign_toplevel_manager_v1_add_listener(source->manager_, &WlrListeners::manager,
                                                          source);
            ++source->requestCount_;
        } else if (std::strcmp(interface, wl_seat_interface.name) == 0 &&
                   source->seat_ == nullptr) {
            source->seat_ =
                static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
            ++source->requestCount_;
        }
    }
    static void globalRemove(void*, wl_registry*, uint32_t) {}

    static constexpr wl_registry_listener registry = {global, globalRemove};

    static void globalsDone(void* data, wl_callback* callback, uint32_t) {
        auto* source = static_cast<Source*>(data);
        wl_callback_destroy(callback);
        source->globalsDone_ = nullptr;
        // The sync answer comes after all globals that existed at the start, so a manager still
        // missing now means that the compositor does not offer the protocol.
        source->globalsKnown_ = true;
        if (source->manager_ == nullptr && !source->lost_) {
            source->sight_ = WorkspaceSight::unsupportedDesktop;
            emit source->sightChanged();
        } else if (source->manager_ != nullptr) {
            // The bind went out after the first sync: a second one follows the initial list.
            source->initialDone_ = wl_display_sync(source->display_);
            wl_callback_add_listener(source->initialDone_, &WlrListeners::initialCallback, source);
            ++source->requestCount_;
        }
        source->scheduleBatch();
    }

    static void initialListDone(void* data, wl_callback* callback, uint32_t) {
        auto* source = static_cast<Source*>(data);
        wl_callback_destroy(callback);
        source->initialDone_ = nullptr;
        // From here on new handles count as later windows and get rising ages, and `applyBatch`
        // may judge the order of the initial ones.
        source->initialListKnown_ = true;
        source->scheduleBatch();
    }

    static constexpr wl_callback_listener callback = {globalsDone};
    static constexpr wl_callback_listener initialCallback = {initialListDone};
};

WlrToplevelSource::WlrToplevelSource(const QString& display, const QString& swaySocket,
                                     QObject* parent)
    : ToplevelSource(parent) {
    // A single shot with no delay fires once the event loop is reached again, so a burst of events
    // ends in one batch.
    batch_.setSingleShot(true);
    batch_.setInterval(0);
    connect(&batch_, &QTimer::timeout, this, &WlrToplevelSource::applyBatch);

    const QByteArray name = display.toLocal8Bit();
    // With a null name libwayland picks the display from the environment.
    display_ = wl_display_connect(name.isEmpty() ? nullptr : name.constData());
    if (display_ == nullptr) {
        // The state is set without a signal, as nobody can be connected during construction. The
        // notifiers stay null in this case, and `lost_` is what keeps `flush` and `lose` from
        // touching them.
        lost_ = true;
        sight_ = WorkspaceSight::lost;
        return;
    }
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &WlrListeners::registry, this);
    globalsDone_ = wl_display_sync(display_);
    wl_callback_add_listener(globalsDone_, &WlrListeners::callback, this);
    // Two requests went out: one for the registry and one for the sync.
    requestCount_ += 2;

    const int fd = wl_display_get_fd(display_);
    readNotifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    connect(readNotifier_.get(), &QSocketNotifier::activated, this, &WlrToplevelSource::onReadable);
    writeNotifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Write);
    // A socket can be written to almost all the time, so this notifier would fire without end;
    // `flush` turns it on only while something is left to send.
    writeNotifier_->setEnabled(false);
    connect(writeNotifier_.get(), &QSocketNotifier::activated, this, &WlrToplevelSource::flush);
    flush();

    if (!swaySocket.isEmpty()) {
        ipc_ = new SwayIpc(this);
        // Until the IPC is ready or has ended, new windows wait for the first tree. The flag must
        // be false before `open` is called, since its signals set it.
        ipcSettled_ = false;
        connect(ipc_, &SwayIpc::ready, this, [this] {
            ipcSettled_ = true;
            // The placeholder is replaced by the real serial of the tree just asked for, so the
            // windows that came early are freed when that tree arrives. Windows that come from now
            // on wait for a sync instead.
            const quint64 serial = ipc_->requestTree();
            for (const auto& toplevel : toplevels_) {
                if (toplevel->awaitedTree == kFirstTree) {
                    toplevel->awaitedTree = serial;
                }
            }
        });
        connect(ipc_, &SwayIpc::treeReceived, this, &WlrToplevelSource::onTree);
        connect(ipc_, &SwayIpc::windowChanged, this, &WlrToplevelSource::onWindowEvent);
        connect(ipc_, &SwayIpc::synced, this, [this](quint64 serial) {
            // The highest serial counts, so the mark does not go back and one answer also frees
            // windows that waited for an earlier sync.
            syncSerial_ = std::max(syncSerial_, serial);
            scheduleBatch();
        });
        connect(ipc_, &SwayIpc::ended, this, &WlrToplevelSource::onIpcEnded);
        ipc_->open(swaySocket);
    }
}

WlrToplevelSource::~WlrToplevelSource() {
    // The notifiers watch the display's socket and go before it is closed. All protocol objects
    // are destroyed next and the connection comes last, because they must not outlive it.
    readNotifier_.reset();
    writeNotifier_.reset();
    for (const auto& toplevel : toplevels_) {
        zwlr_foreign_toplevel_handle_v1_destroy(toplevel->handle);
    }
    if (globalsDone_ != nullptr) {
        wl_callback_destroy(globalsDone_);
    }
    if (initialDone_ != nullptr) {
        wl_callback_destroy(initialDone_);
    }
    if (manager_ != nullptr) {
        zwlr_foreign_toplevel_manager_v1_destroy(manager_);
    }
    if (seat_ != nullptr) {
        wl_seat_destroy(seat_);
    }
    if (registry_ != nullptr) {
        wl_registry_destroy(registry_);
    }
    if (display_ != nullptr) {
        wl_display_disconnect(display_);
    }
}

// Tells whether everything asked for so far has come in and been applied. A lost connection counts
// as settled, since nothing more will come.
bool WlrToplevelSource::isSettled() const {
    if (lost_) {
        return true;
    }
    // An IPC that has ended counts as idle, so a window list left without sway can still settle.
    const bool ipcIdle = ipc_ == nullptr || ipc_->hasEnded() || (ipcSettled_ && ipc_->isIdle());
    const bool listKnown = globalsKnown_ && (manager_ == nullptr || initialListKnown_);
    return listKnown && ipcIdle && !batch_.isActive() &&
           std::none_of(held_.begin(), held_.end(), [this](quint64 id) {
               const Toplevel* toplevel = byId_.value(id);
               return toplevel != nullptr && isHeldBack(*toplevel);
           });
}

quint64 WlrToplevelSource::requestCount() const {
    return requestCount_ + (ipc_ != nullptr ? ipc_->requestsSent() : 0);
}

void WlrToplevelSource::onReadable() {
    if (lost_) {
        return;
    }
    // Reading can only be prepared when the queue is empty, so events still queued are handled
    // first and the attempt is repeated. Once it succeeds, the read below must follow, as
    // libwayland expects each preparation to be used or cancelled.
    while (wl_display_prepare_read(display_) != 0) {
        if (wl_display_dispatch_pending(display_) < 0) {
            lose();
            return;
        }
    }
    // The socket is readable, so this takes what is there and does not wait.
    if (wl_display_read_events(display_) < 0 || wl_display_dispatch_pending(display_) < 0) {
        lose();
        return;
    }
    // Handling the events may have queued new requests, such as the second sync, which would
    // otherwise stay in the buffer.
    flush();
}

void WlrToplevelSource::flush() {
    if (lost_) {
        return;
    }
    if (wl_display_flush(display_) < 0) {
        if (errno == EAGAIN) {
            // The socket is full: the rest goes when the compositor has read some.
            writeNotifier_->setEnabled(true);
            return;
        }
        lose();
        return;
    }
    // Everything went out, so there is nothing to wait for on the write side.
    writeNotifier_->setEnabled(false);
}

// Takes effect once, however many callers notice the failure. Listed windows stay as they were;
// only the sight changes.
void WlrToplevelSource::lose() {
    if (lost_) {
        return;
    }
    lost_ = true;
    readNotifier_->setEnabled(false);
    writeNotifier_->setEnabled(false);
    // The sight may already be lost because sway's IPC ended, and then no second signal is sent.
    if (sight_ != WorkspaceSight::lost) {
        sight_ = WorkspaceSight::lost;
        emit sightChanged();
    }
}

WlrToplevelSource::Toplevel* WlrToplevelSource::find(quint64 window) const {
    return byId_.value(window);
}

// Decides once whether the initial windows were sent oldest first, and if so rewrites their ages.
// It compares the order of sending with sway's container ids, where a lower id stands for an older
// window.
void WlrToplevelSource::judgeInitialOrder() {
    // The windows that existed at binding came newest first from older wlroots and oldest first
    // from newer ones; the windows that pair beyond doubt with sway's containers (a look of their
    // own, or the one in front) tell which. Without such a window the older order stands.
    std::vector<Toplevel*> initial;
    for (const auto& toplevel : toplevels_) {
        if (toplevel->age <= 0 && isListed(*toplevel)) {
            initial.push_back(toplevel.get());
        }
    }
    // Judged once all of them are listed: some may wait for sway's tree.
    const auto waiting = std::count_if(toplevels_.begin(), toplevels_.end(),
                                       [](const auto& t) { return t->age <= 0; });
    // Leaves the order unjudged, so a later batch tries again when the remaining windows are
    // listed.
    if (static_cast<qsizetype>(initial.size()) < waiting) {
        return;
    }
    // Set before the early return below: with fewer than two windows there is no order to find,
    // and no later batch needs to ask again.
    initialOrderJudged_ = true;
    // In the order they were sent.
    std::sort(initial.begin(), initial.end(),
              [](const Toplevel* a, const Toplevel* b) { return a->age > b->age; });
    const auto count = static_cast<qint64>(initial.size());
    if (count < 2) {
        return;
    }
    QHash<QPair<QString, QString>, int> looks;
    for (const Toplevel* toplevel : initial) {
        ++looks[{toplevel->appId, toplevel->title}];
    }
    QHash<QPair<QString, QString>, QList<qint64>> containers;
    const SwayWindow* focused = nullptr;
    QList<qint64> byAge;
    for (const auto& [conId, window] : pairs_.containers()) {
        containers[{window.appId, window.title}].append(window.conId);
        byAge.append(window.conId);
        if (window.focused) {
            focused = &window;
        }
    }
    std::sort(byAge.begin(), byAge.end());
    // (place in the order sent, container)
    QList<QPair<qint64, qint64>> pairs;
    for (qint64 place = 0; place < count; ++place) {
        const Toplevel* toplevel = initial[static_cast<size_t>(place)];
        const QPair<QString, QString> look{toplevel->appId, toplevel->title};
        const QList<qint64> partners = containers.value(look);
        // The look must be unique on both sides. Two terminals with the same title could be paired
        // either way and would prove nothing.
        if (looks.value(look) == 1 && partners.size() == 1) {
            pairs.append({place, partners.front()});
        } else if (toplevel->activated && focused != nullptr && focused->appId == look.first &&
                   focused->title == look.second) {
            pairs.append({place, focused->conId});
        }
    }
    bool oldestFirst = false;
    // The pairs stand in the order of sending, so rising container ids mean oldest first:
    // containers 4, 9, 12 do, while 12, 9, 4 or a mixed order leaves the ages alone.
    if (pairs.size() >= 2) {
        const bool rising = std::is_sorted(pairs.begin(), pairs.end(),
                                           [](auto& a, auto& b) { return a.second < b.second; });
        oldestFirst = rising;
    } else if (pairs.size() == 1) {
        // A single pair is judged by its rank among all containers. Of three windows, the one sent
        // first with rank 0 speaks for oldest first, and with rank 2 against it. The middle one
        // has rank 1 in either order, so it says nothing and the ages stay.
        const qint64 place = pairs.front().first;
        const qint64 rank = byAge.indexOf(pairs.front().second);
        oldestFirst = rank == place && rank != count - 1 - place;
    }
    if (oldestFirst) {
        // Three windows get -3, -2 and -1: rising with the place, yet still below the ages of
        // later windows and still marked as initial.
        for (qint64 place = 0; place < count; ++place) {
            initial[static_cast<size_t>(place)]->age = place - count;
        }
    }
}

// Zero means that nothing is awaited. The placeholder for the first tree is the highest possible
// number, so it holds the window until a real serial replaces it or the IPC ends.
bool WlrToplevelSource::isHeldBack(const Toplevel& toplevel) const {
    return (toplevel.awaitedTree != 0 && toplevel.awaitedTree > treeSerial_) ||
           (toplevel.awaitedSync != 0 && toplevel.awaitedSync > syncSerial_);
}

// Asks `held_` and not `isHeldBack`: a window whose wait is over becomes listed only when the next
// batch takes it out of the set.
bool WlrToplevelSource::isListed(const Toplevel& toplevel) const {
    return toplevel.announced && !held_.contains(toplevel.id);
}

// The list is built on the first call after a change and handed out again until `applyBatch` drops
// it.
QList<ToplevelWindow> WlrToplevelSource::windows() const {
    if (!windowsAsListKept_) {
        windowsAsList_.clear();
        windowsAsList_.reserve(static_cast<qsizetype>(listed_.size()));
        for (const auto& [id, window] : listed_) {
            windowsAsList_.append(window);
        }
        windowsAsListKept_ = true;
    }
    return windowsAsList_;
}

// Null for an unlisted id. The pointer goes into `listed_`, which batches change, so it should not
// be kept until the next one.
const ToplevelWindow* WlrToplevelSource::window(quint64 id) const {
    const auto found = listed_.find(id);
    return found == listed_.end() ? nullptr : &found->second;
}

void WlrToplevelSource::scheduleBatch() {
    // A timer already running is left alone, so all events before it fires share that batch.
    if (!batch_.isActive()) {
        batch_.start();
    }
}

// Puts together what the outside sees of a window: the protocol's side first, then, with sway,
// what its partner container adds.
ToplevelWindow WlrToplevelSource::describe(const Toplevel& toplevel, bool withSway) const {
    ToplevelWindow window;
    window.id = toplevel.id;
    window.appId = toplevel.appId;
    window.title = toplevel.title;
    // A parent that has closed reads as none, even though the toplevel still carries its id.
    window.parent = byId_.contains(toplevel.parent) ? toplevel.parent : 0;
    window.active = toplevel.activated;
    window.minimized = toplevel.minimized;
    if (!withSway) {
        return window;
    }
    const SwayWindow* sway = pairs_.partnerOf(toplevel.id);
    if (sway == nullptr) {
        // sway tells every window's process; this one's is still to come.
        window.processPending = true;
        return window;
    }
    window.processIdentifier = sway->processIdentifier;
    // Either side is enough, because on sway `minimize` sends a window to the scratchpad.
    window.minimized = window.minimized || sway->inScratchpad;
    // A parent told by the protocol goes before one inferred from sway's floating windows.
    if (window.parent == 0) {
        window.parent = dialogs_.value(toplevel.id, 0);
    }
    return window;
}

// Works out all dialog parents anew and marks the windows whose parent differs from last time, so
// that only those are described again.
void WlrToplevelSource::findDialogs() {
    QHash<quint64, quint64> dialogs;
    if (pairs_.mayHaveDialogs()) {
        QList<ToplevelWindow> listed;
        for (const auto& toplevel : toplevels_) {
            if (isListed(*toplevel)) {
                // `swayDialogParents` reads only the id and the app ID of a toplevel, so the other
                // fields are left at their defaults. Should it come to need more, they must be
                // filled in here.
                ToplevelWindow window;
                window.id = toplevel->id;
                window.appId = toplevel->appId;
                listed.append(window);
            }
        }
        QList<SwayWindow> containers;
        for (const auto& [conId, window] : pairs_.containers()) {
            containers.append(window);
        }
        dialogs = swayDialogParents(listed, containers, pairs_.pairs());
    }
    if (dialogs == dialogs_) {
        return;
    }
    // The first pass finds dialogs that lost or changed their parent, the second those that gained
    // one. With 5 under 2 before and 6 under 2 now, the first marks 5 and the second marks 6.
    for (auto dialog = dialogs_.cbegin(); dialog != dialogs_.cend(); ++dialog) {
        if (dialogs.value(dialog.key(), 0) != *dialog) {
            dirty_.insert(dialog.key());
        }
    }
    for (auto dialog = dialogs.cbegin(); dialog != dialogs.cend(); ++dialog) {
        if (dialogs_.value(dialog.key(), 0) != *dialog) {
            dirty_.insert(dialog.key());
        }
    }
    dialogs_ = std::move(dialogs);
}

// The steps build on each other: free held windows, hand the changed ones to `pairs_`, update
// pairs, find dialogs, then describe and compare. Each step may add to `dirty_`, so the describing
// has to come last.
void WlrToplevelSource::applyBatch() {
    // Windows that waited for sway and need not any longer.
    for (auto held = held_.begin(); held != held_.end();) {
        const Toplevel* toplevel = byId_.value(*held);
        // The id must leave `held_` before the next loop, which asks `isListed` and would
        // otherwise drop the window.
        if (toplevel == nullptr || !isHeldBack(*toplevel)) {
            dirty_.insert(*held);
            held = held_.erase(held);
        } else {
            ++held;
        }
    }
    for (auto id = dirty_.begin(); id != dirty_.end();) {
        const Toplevel* toplevel = byId_.value(*id);
        // Dropping the id loses nothing: a window not yet announced is marked again by its `done`,
        // and a held one when it is let go.
        if (toplevel == nullptr || !isListed(*toplevel)) {
            id = dirty_.erase(id);
            continue;
        }
        pairs_.setToplevel(
            {toplevel->id, toplevel->appId, toplevel->title, toplevel->activated, toplevel->age});
        ++id;
    }
    // As long as no container is known, windows are described from the protocol alone and are not
    // marked as waiting for their process.
    const bool withSway = ipc_ != nullptr && !pairs_.containers().empty();
    if (withSway) {
        // Comes before the update below, since the ages decide which of several windows with the
        // same look gets which container.
        if (!initialOrderJudged_ && initialListKnown_) {
            judgeInitialOrder();
            if (initialOrderJudged_) {
                // The ages of the windows there at the start may have been set right.
                for (const auto& toplevel : toplevels_) {
                    if (toplevel->age <= 0 && isListed(*toplevel)) {
                        pairs_.setToplevel({toplevel->id, toplevel->appId, toplevel->title,
                                            toplevel->activated, toplevel->age});
                    }
                }
            }
        }
        for (const quint64 id : pairs_.update()) {
            dirty_.insert(id);
        }
        // Follows the update because it reads the finished pairs.
        findDialogs();
    } else if (!dialogs_.isEmpty()) {
        dialogs_.clear();
    }
    if (withSway != withSway_) {
        // Every window reads otherwise, with sway's pairs or without.
        withSway_ = withSway;
        for (const auto& toplevel : toplevels_) {
            if (isListed(*toplevel)) {
                dirty_.insert(toplevel->id);
            }
        }
    }
    QList<quint64> removed;
    // Only ids that were really in the list are reported, each of them once, as the erase succeeds
    // a single time.
    for (const quint64 id : std::as_const(closed_)) {
        if (listed_.erase(id) != 0) {
            removed.append(id);
        }
    }
    closed_.clear();
    QList<quint64> changed;
    for (const quint64 id : std::as_const(dirty_)) {
        const Toplevel* toplevel = byId_.value(id);
        if (toplevel == nullptr || !isListed(*toplevel)) {
            continue;
        }
        // A window marked dirty is often the same as before. Comparing the whole description keeps
        // such marks from causing a signal.
        ToplevelWindow window = describe(*toplevel, withSway);
        const auto found = listed_.find(id);
        if (found == listed_.end()) {
            listed_.emplace(id, std::move(window));
            changed.append(id);
        } else if (found->second != window) {
            found->second = std::move(window);
            changed.append(id);
        }
    }
    dirty_.clear();
    if (changed.isEmpty() && removed.isEmpty()) {
        return;
    }
    // Gives receivers the ids in a fixed order that does not depend on how `dirty_` is walked.
    std::sort(changed.begin(), changed.end());
    ++changes_.batch;
    changes_.changed = std::move(changed);
    changes_.removed = std::move(removed);
    // The kept list is dropped before the signal, so a receiver that calls `windows` gets the new
    // state.
    windowsAsList_ = {};
    windowsAsListKept_ = false;
    emit windowsChanged();
}

void WlrToplevelSource::onTree(const QList<SwayWindow>& windows, quint64 serial) {
    // A tree replaces all containers at once, including what single events had applied to them
    // before.
    pairs_.setContainers(windows);
    // Lets go of every window that waited for this tree or an earlier one; `applyBatch` then finds
    // them no longer held back.
    treeSerial_ = std::max(treeSerial_, serial);
    scheduleBatch();
}

void WlrToplevelSource::onWindowEvent(const SwayWindowEvent& event) {
    // An event of one window is applied to what the last tree showed, as the next tree would
    // show it: the tree grows with the desktop, so it is asked for only where the event does
    // not tell enough (moves, floating, a window not known yet).
    using Change = SwayWindowEvent::Change;
    const SwayWindow* known = pairs_.container(event.conId);
    // Remembered now, because the cases below change the containers it was read from.
    const bool isKnown = known != nullptr;
    // What only the window's place in the tree tells stays as the tree showed it.
    const auto update = [&event](SwayWindow& window) {
        // Floating and the scratchpad place are not copied, as an event cannot tell them. The
        // focus is evened out before comparing, so a window that only gained focus gives false and
        // a new title gives true.
        SwayWindow before = window;
        window.appId = event.window->appId;
        window.title = event.window->title;
        window.processIdentifier = event.window->processIdentifier;
        window.focused = event.window->focused;
        window.scratchpadWindow = event.window->scratchpadWindow;
        before.focused = window.focused;
        return window != before;
    };
    // What the event did: nothing that can be applied here, a change to pair anew, or only
    // sway's focus, which picks among windows still to pair and nothing else.
    enum class Applied { no, pairs, focus };
    const Applied applied = [&] {
        if (!event.hasContainer) {
            return Applied::no;
        }
        switch (event.change) {
        case Change::added:
            // A new window that is known already, or an event without a window, does not fit what
            // was recorded, so the tree is asked for instead.
            if (!event.window || isKnown) {
                return Applied::no;
            }
            pairs_.setContainer(*event.window);
            return Applied::pairs;
        case Change::closed:
            if (!isKnown) {
                // An unknown window that closes leaves nothing to remove and needs no tree; an
                // unknown split container does, since its going may have rearranged others.
                return event.window.has_value() ? Applied::pairs : Applied::no;
            }
            pairs_.removeContainer(event.conId);
            return Applied::pairs;
        case Change::focused: {
            // A window focused in the scratchpad has come out of it.
            if (event.window.has_value() != isKnown || (isKnown && known->inScratchpad)) {
                return Applied::no;
            }
            // The event names only the container that gained the focus, so all others are cleared
            // here. Without this two containers would count as focused and could mislead the
            // choice among equal looks.
            for (const qint64 conId : pairs_.focusedContainers()) {
                if (conId != event.conId) {
                    SwayWindow window = *pairs_.container(conId);
                    window.focused = false;
                    pairs_.setContainer(window);
                }
            }
            // The check above lets an unknown container through only when it is not a window: the
            // focus went to a split or a workspace, and clearing the others was all there was to
            // do.
            if (!isKnown) {
                return Applied::focus;
            }
            SwayWindow window = *known;
            const bool changed = update(window);
            pairs_.setContainer(window);
            return changed ? Applied::pairs : Applied::focus;
        }
        case Change::retitled: {
            if (!event.window || !isKnown) {
                return Applied::no;
            }
            SwayWindow window = *known;
            // The result is not needed, since a title event leads to a new pairing in any case.
            update(window);
            pairs_.setContainer(window);
            return Applied::pairs;
        }
        case Change::other:
            return Applied::no;
        }
        return Applied::no;
    }();
    if (applied == Applied::no) {
        // No batch is scheduled here; `onTree` does that when the answer comes.
        ipc_->requestTree();
    } else if (applied == Applied::pairs) {
        scheduleBatch();
    } else if (!pairs_.allAgreed() || !initialOrderJudged_) {
        // Where every window kept a pair that agrees, the focus changes nothing listed.
        scheduleBatch();
    }
}

void WlrToplevelSource::onIpcEnded() {
    // Read before the flag is set, as it tells an IPC that never came up from one that broke off
    // later.
    const bool wasReady = ipcSettled_;
    ipcSettled_ = true;
    // No tree will come: what waited for one is listed as the protocol tells it.
    for (const auto& toplevel : toplevels_) {
        // Zero means no wait. The ids are still in `held_` until the batch at the end lets them
        // go.
        toplevel->awaitedTree = 0;
        toplevel->awaitedSync = 0;
    }
    if (!wasReady) {
        // sway's IPC was never there: this is a wlroots compositor like any other.
        ipc_->deleteLater();
        // The object is still sending the signal that led here, so it is deleted later, while the
        // null pointer already makes new windows list without waiting.
        ipc_ = nullptr;
        pairs_ = SwayPairs();
    } else if (sight_ != WorkspaceSight::lost) {
        // Sway was there and is gone, so its containers can no longer be trusted to be current;
        // the source says so instead of carrying on as if nothing had happened.
        sight_ = WorkspaceSight::lost;
        emit sightChanged();
    }
    scheduleBatch();
}

void WlrToplevelSource::minimize(quint64 window) {
    const Toplevel* toplevel = find(window);
    if (toplevel == nullptr || lost_) {
        return;
    }
    const auto con = pairs_.pairs().constFind(window);
    // With a ready IPC and a known container the window goes to the scratchpad, which `describe`
    // reports as minimized. A window without a pair, or a compositor without sway's IPC, gets the
    // protocol's own request.
    if (ipc_ != nullptr && ipc_->isReady() && con != pairs_.pairs().constEnd()) {
        ipc_->runCommand(QByteArrayLiteral("[con_id=") + QByteArray::number(*con) +
                         QByteArrayLiteral("] move scratchpad"));
        return;
    }
    zwlr_foreign_toplevel_handle_v1_set_minimized(toplevel->handle);
    ++requestCount_;
    flush();
}

// True means that the request was accepted for sending, not that the window has closed; that shows
// later through the `closed` event.
bool WlrToplevelSource::close(quint64 window) {
    const Toplevel* toplevel = find(window);
    if (toplevel == nullptr || lost_) {
        return false;
    }
    zwlr_foreign_toplevel_handle_v1_close(toplevel->handle);
    ++requestCount_;
    flush();
    // The flush may have found the connection broken, and then the request will not arrive.
    return !lost_;
}

void WlrToplevelSource::activate(quint64 window) {
    const Toplevel* toplevel = find(window);
    // The protocol's activate request names a seat, so without one nothing can be sent.
    if (toplevel == nullptr || lost_ || seat_ == nullptr) {
        return;
    }
    zwlr_foreign_toplevel_handle_v1_activate(toplevel->handle, seat_);
    ++requestCount_;
    flush();
}

} // namespace lullwick
