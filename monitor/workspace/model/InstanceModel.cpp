// SPDX-License-Identifier: GPL-3.0-or-later
#include "InstanceModel.h"

#include "WorkspaceInstance.h"
#include "monitor/workspace/process/ProcessExitWatch.h"
#include "monitor/workspace/process/SandboxIdentity.h"

#include <algorithm>
#include <unistd.h>

namespace lullwick {

namespace {

// A dialog chain longer than this is a loop or a client gone wrong.
constexpr int kMaxParentDepth = 16;
// Up to this many owners touched by one update are looked through, more are indexed.
constexpr qsizetype kListedOwners = 16;

} // namespace

class InstanceModel::Namers {
public:
    explicit Namers(qsizetype owners) : indexed_(owners > kListedOwners) {
        if (!indexed_) {
            listed_.reserve(owners);
        }
    }

    void add(const InstanceKey& owner, quint64 namer) {
        if (indexed_) {
            index_.insert(owner, namer);
        } else {
            listed_.append({owner, namer});
        }
    }

    /// 0 for an owner not touched.
    quint64 value(const InstanceKey& owner) const {
        if (indexed_) {
            return index_.value(owner, 0);
        }
        for (const auto& [listed, namer] : listed_) {
            if (listed == owner) {
                return namer;
            }
        }
        return 0;
    }

private:
    bool indexed_;
    QList<std::pair<InstanceKey, quint64>> listed_;
    QHash<InstanceKey, quint64> index_;
};

InstanceModel::InstanceModel(WindowActions& actions, qint32 ownProcess, QObject* parent)
    : QObject(parent), actions_(actions), ownProcess_(ownProcess) {
    heldEndsDue_.setSingleShot(true);
    connect(&heldEndsDue_, &QTimer::timeout, this, &InstanceModel::onHeldEndsDue);
}

InstanceModel::InstanceModel(WindowActions& actions, QObject* parent)
    : InstanceModel(actions, static_cast<qint32>(getpid()), parent) {}

InstanceModel::~InstanceModel() {
    for (const auto& app : instances_) {
        app->model_ = nullptr;
    }
}

qint32 InstanceModel::adoptProcess(qint32 processIdentifier, quint64 client) {
    if (processIdentifier <= 0 || (client != 0 && endedClients_.contains(client))) {
        return -1;
    }
    if (watches_.contains(processIdentifier)) {
        return processIdentifier;
    }
    auto watch = std::make_unique<ProcessExitWatch>(processIdentifier);
    if (!watch->isValid() || watch->hasEnded()) {
        return -1;
    }
    connect(watch.get(), &ProcessExitWatch::ended, this, &InstanceModel::onProcessEnded);
    watches_.emplace(processIdentifier, std::move(watch));
    return processIdentifier;
}

std::optional<QString> InstanceModel::sandboxAppId(qint32 processIdentifier) {
    const auto cached = sandboxAppIds_.constFind(processIdentifier);
    if (cached != sandboxAppIds_.cend()) {
        return *cached;
    }
    const auto before = watches_.find(processIdentifier);
    if (before == watches_.end()) {
        return std::nullopt;
    }
    std::optional<QString> id = SandboxIdentity::appIdOfProcess(processIdentifier);
    // The files were read under the id; they are the watched process's only if it still runs.
    if (before->second->hasEnded()) {
        return std::nullopt;
    }
    sandboxAppIds_.insert(processIdentifier, id);
    return id;
}

qint32 InstanceModel::effectiveProcess(const InstanceWindow& window) {
    if (window.processIdentifier <= 0 || orphanWindows_.contains(window.id)) {
        return -1;
    }
    const qint32 pid = adoptProcess(window.processIdentifier, window.client);
    if (pid < 0) {
        // Never later under the same id, which may by then be another process's.
        orphanWindows_.insert(window.id);
    }
    return pid;
}

void InstanceModel::update(QList<InstanceWindow> windows, quint64 activeWindow,
                           quint64 activeParent) {
    QSet<quint64> present;
    present.reserve(windows.size());
    for (const InstanceWindow& window : std::as_const(windows)) {
        present.insert(window.id);
    }
    QList<quint64> removed;
    for (auto it = windows_.cbegin(); it != windows_.cend(); ++it) {
        if (!present.contains(it.key())) {
            removed.append(it.key());
        }
    }
    change(std::move(windows), removed, activeWindow, activeParent);
}

void InstanceModel::beginUpdate() {
    // Walking even an empty set costs a pass over all its slots.
    if (ownersToRename_.isEmpty()) {
        return;
    }
    for (const InstanceKey& owner : std::as_const(ownersToRename_)) {
        touchOwner(owner);
    }
    ownersToRename_.clear();
}

void InstanceModel::touchOwner(const InstanceKey& owner) {
    if (touchedOwners_.size() < kListedOwners) {
        if (touchedOwners_.contains(owner)) {
            return;
        }
    } else {
        if (touchedOwnerIndex_.isEmpty()) {
            touchedOwnerIndex_ = QSet<InstanceKey>(touchedOwners_.cbegin(), touchedOwners_.cend());
        }
        if (touchedOwnerIndex_.contains(owner)) {
            return;
        }
        touchedOwnerIndex_.insert(owner);
    }
    touchedOwners_.append(owner);
}

void InstanceModel::change(QList<InstanceWindow> changed, const QList<quint64>& removed,
                           quint64 activeWindow, quint64 activeParent) {
    beginUpdate();
    Reports reports;
    // A desktop's first read brings every window at once; its tables grow once, not stepwise.
    if (changed.size() > 64) {
        windows_.reserve(windows_.size() + changed.size());
        instancesByKey_.reserve(instancesByKey_.size() + changed.size());
        keys_.reserve(keys_.size() + changed.size());
    }
    for (quint64 id : removed) {
        removeWindow(id);
    }
    for (InstanceWindow& window : changed) {
        setWindow(std::move(window));
    }
    activeWindow_ = activeWindow;
    activeParent_ = activeParent;
    placeTouched(reports);
    endHeldProcesses(reports, false);
    finish(reports);
    emitReports(reports);
}

void InstanceModel::setWindow(InstanceWindow window) {
    const quint64 id = window.id;
    const auto found = windows_.find(id);
    if (found == windows_.end()) {
        Known known;
        known.reportedProcess = window.processIdentifier;
        known.born = quitRequests_;
        known.frontMovesAtBirth = frontMoves_;
        known.order = ++windowsSeen_;
        known.root = id;
        known.window = std::move(window);
        known.window.processIdentifier = effectiveProcess(known.window);
        InstanceWindow& stored = windows_.insert(id, std::move(known))->window;
        if (stored.processIdentifier > 0) {
            byProcess_[stored.processIdentifier].append(id);
        }
        if (stored.client != 0) {
            byClient_[stored.client].append(id);
        }
        setParent(id, 0, stored.parent);
        // Its dialogs, listed before it, are its app's from now on.
        touchTree(id);
        return;
    }
    Known& known = *found;
    InstanceWindow& stored = known.window;
    if (known.reportedProcess == window.processIdentifier && stored.client == window.client &&
        stored.appId == window.appId && stored.strength == window.strength &&
        stored.processPending == window.processPending && stored.listed == window.listed &&
        stored.displayName == window.displayName && stored.parent == window.parent &&
        stored.normalType == window.normalType && stored.skipTaskbar == window.skipTaskbar &&
        stored.minimized == window.minimized && stored.closeable == window.closeable) {
        return;
    }
    if (stored.client != window.client) {
        if (stored.client != 0) {
            auto& ofClient = byClient_[stored.client];
            ofClient.removeOne(id);
            if (ofClient.isEmpty()) {
                byClient_.remove(stored.client);
                endedClients_.remove(stored.client);
            }
        }
        if (window.client != 0) {
            byClient_[window.client].append(id);
        }
    }
    const qint32 counted = effectiveProcess(window);
    known.reportedProcess = window.processIdentifier;
    const qint32 before = stored.processIdentifier;
    const quint64 parentBefore = stored.parent;
    stored = std::move(window);
    stored.processIdentifier = before;
    countToProcess(id, stored, counted);
    setParent(id, parentBefore, stored.parent);
    touchTree(id);
}

void InstanceModel::removeWindow(quint64 id) {
    const auto found = windows_.find(id);
    if (found == windows_.end()) {
        return;
    }
    Known& known = *found;
    InstanceWindow& window = known.window;
    unplace(id, known, false);
    // Its dialogs are a dialog of no known window from now on.
    for (quint64 child : children_.value(id)) {
        touchTree(child);
    }
    setRootOwner(id, known, std::nullopt);
    setParent(id, window.parent, 0);
    countToProcess(id, window, -1);
    if (window.client != 0) {
        const auto ofClient = byClient_.find(window.client);
        if (ofClient != byClient_.end()) {
            ofClient->removeOne(id);
            // An ended client is remembered while windows of it are listed.
            if (ofClient->isEmpty()) {
                byClient_.erase(ofClient);
                endedClients_.remove(window.client);
            }
        }
    }
    orphanWindows_.remove(id);
    windows_.erase(found);
}

void InstanceModel::countToProcess(quint64 id, InstanceWindow& window, qint32 processIdentifier) {
    if (window.processIdentifier == processIdentifier) {
        return;
    }
    if (window.processIdentifier > 0) {
        const auto ofProcess = byProcess_.find(window.processIdentifier);
        if (ofProcess != byProcess_.end()) {
            ofProcess->removeOne(id);
            if (ofProcess->isEmpty()) {
                byProcess_.erase(ofProcess);
            }
        }
    }
    window.processIdentifier = processIdentifier;
    if (processIdentifier > 0) {
        byProcess_[processIdentifier].append(id);
    }
}

void InstanceModel::setParent(quint64 id, quint64 before, quint64 after) {
    if (before == after) {
        return;
    }
    if (before != 0) {
        const auto children = children_.find(before);
        if (children != children_.end()) {
            children->removeOne(id);
            if (children->isEmpty()) {
                children_.erase(children);
            }
        }
    }
    if (after != 0) {
        children_[after].append(id);
    }
}

void InstanceModel::setRootOwner(quint64 id, Known& known, std::optional<InstanceKey> owner) {
    if (known.rootOwner == owner) {
        return;
    }
    if (known.rootOwner) {
        touchOwner(*known.rootOwner);
        const auto rooted = rooted_.find(*known.rootOwner);
        if (rooted != rooted_.end()) {
            rooted->remove(id);
            if (rooted->isEmpty()) {
                rooted_.erase(rooted);
            }
        }
    }
    if (owner) {
        rooted_[*owner].insert(id);
    }
    known.rootOwner = std::move(owner);
}

void InstanceModel::touchTree(quint64 id) {
    QList<quint64> next{id};
    for (int depth = 0; depth <= kMaxParentDepth && !next.isEmpty(); ++depth) {
        QList<quint64> below;
        for (quint64 window : std::as_const(next)) {
            const auto found = windows_.find(window);
            if (found == windows_.end() || found->touched) {
                continue;
            }
            found->touched = true;
            touched_.append(window);
            if (const auto children = children_.constFind(window); children != children_.cend()) {
                below += *children;
            }
        }
        next = std::move(below);
    }
}

quint64 InstanceModel::rootOf(quint64 id) const {
    quint64 root = id;
    for (int depth = 0; depth < kMaxParentDepth; ++depth) {
        const quint64 parent = windows_.constFind(root)->window.parent;
        if (parent == 0 || parent == root || !windows_.contains(parent)) {
            break;
        }
        root = parent;
    }
    return root;
}

std::optional<InstanceModel::InstanceKey>
InstanceModel::ownerOf(const InstanceWindow& window) const {
    // Who made a window, where the desktop tells: its process, else its client.
    if (window.processIdentifier >= 0) {
        return InstanceKey{true, window.processIdentifier, {}};
    }
    if (window.client != 0) {
        return InstanceKey{false, static_cast<qint64>(window.client), {}};
    }
    return std::nullopt;
}

quint64 InstanceModel::namerOf(const InstanceKey& owner) const {
    // The window that names the owner's app: the surest ID, a taskbar window's before
    // another's, the first to appear before later ones. A dialog another process shows for
    // the app has no say in its name.
    const Known* namer = nullptr;
    const auto rooted = rooted_.constFind(owner);
    if (rooted == rooted_.cend()) {
        return 0;
    }
    for (quint64 id : *rooted) {
        const Known& known = *windows_.constFind(id);
        const InstanceWindow& window = known.window;
        if (!window.listed || window.appId.isEmpty() || ownerOf(window) != owner) {
            continue;
        }
        if (namer == nullptr || window.strength > namer->window.strength ||
            (window.strength == namer->window.strength &&
             (window.isRegular() != namer->window.isRegular() ? window.isRegular()
                                                              : known.order < namer->order))) {
            namer = &known;
        }
    }
    return namer != nullptr ? namer->window.id : 0;
}

std::pair<std::optional<InstanceModel::InstanceKey>, quint64>
InstanceModel::keyOf(const Known& known, const Namers& namers) const {
    using Strength = AppIdentity::Strength;
    // A dialog is part of the app of the window it belongs to, whatever it calls itself and
    // whichever process shows it.
    const InstanceWindow& top = windows_.constFind(known.root)->window;
    if (top.processPending && top.processIdentifier < 0) {
        return {std::nullopt, known.root};
    }
    const std::optional<InstanceKey> owner = ownerOf(top);
    InstanceKey key = owner.value_or(InstanceKey{});
    key.appId = top.appId;
    quint64 namedBy = known.root;
    if (owner && top.strength < Strength::installed) {
        // What the toolkit or the window calls itself is no app of its own: the person sees
        // the app its process's windows name most surely, and an app keeps the name it has
        // while no surer one comes, so that it does not change back when the window that
        // named it closes.
        const quint64 found = namers.value(*owner);
        const quint64 namer = found != 0 ? found : known.root;
        const InstanceWindow& naming = windows_.constFind(namer)->window;
        const WorkspaceInstance* current = nullptr;
        if (const auto apps = ownerApps_.constFind(*owner); apps != ownerApps_.cend()) {
            for (const InstancePtr& app : *apps) {
                if (current == nullptr || current->strength_ < app->strength_) {
                    current = app.get();
                }
            }
        }
        if (current != nullptr && current->strength_ >= naming.strength) {
            key.appId = current->appId_;
        } else {
            key.appId = naming.appId;
            namedBy = namer;
        }
    }
    return {std::move(key), namedBy};
}

void InstanceModel::placeTouched(Reports& reports) {
    if (touched_.isEmpty() && touchedOwners_.isEmpty()) {
        return;
    }
    const quint64 placingNow = ++placings_;
    QList<quint64> placing;
    placing.reserve(touched_.size());
    // Each touched window's chain may end elsewhere now, and so belong to another owner.
    for (quint64 id : std::as_const(touched_)) {
        const auto found = windows_.find(id);
        // Gone since, or listed twice: gone and come again.
        if (found == windows_.end() || found->placing == placingNow) {
            continue;
        }
        Known& known = *found;
        known.touched = false;
        known.placing = placingNow;
        placing.append(id);
        known.root = rootOf(id);
        const std::optional<InstanceKey> owner = ownerOf(windows_.constFind(known.root)->window);
        if (owner) {
            touchOwner(*owner);
        }
        setRootOwner(id, known, owner);
    }
    Namers namers(touchedOwners_.size());
    for (const InstanceKey& owner : std::as_const(touchedOwners_)) {
        namers.add(owner, namerOf(owner));
    }
    for (const InstanceKey& owner : std::as_const(touchedOwners_)) {
        const auto rooted = rooted_.constFind(owner);
        if (rooted == rooted_.cend()) {
            continue;
        }
        for (quint64 id : *rooted) {
            Known& known = *windows_.find(id);
            if (known.placing != placingNow) {
                known.placing = placingNow;
                placing.append(id);
            }
        }
    }
    touched_.clear();
    touchedOwners_.clear();
    touchedOwnerIndex_.clear();
    // In the order the windows appeared, so that apps are listed in that order.
    std::sort(placing.begin(), placing.end(), [this](quint64 a, quint64 b) {
        return windows_.constFind(a)->order < windows_.constFind(b)->order;
    });
    QList<std::pair<quint64, std::pair<std::optional<InstanceKey>, quint64>>> keys;
    keys.reserve(placing.size());
    // Every key is found before any window moves, from the apps as they were.
    for (quint64 id : std::as_const(placing)) {
        keys.append({id, keyOf(*windows_.constFind(id), namers)});
    }
    for (auto& [id, key] : keys) {
        Known& known = *windows_.find(id);
        known.namedBy = key.second;
        if (known.key == key.first) {
            if (!known.key) {
                continue;
            }
            if (unplaced_.contains(id) && known.window.listed) {
                unplaced_.remove(id);
                place(id, known, reports);
            } else if (const auto app = instancesByKey_.constFind(*known.key);
                       app != instancesByKey_.cend()) {
                markChanged(*app);
            } else if (!unplaced_.contains(id)) {
                place(id, known, reports);
            }
            continue;
        }
        unplace(id, known, true);
        known.key = std::move(key.first);
        place(id, known, reports);
    }
}

void InstanceModel::place(quint64 id, Known& known, Reports& reports) {
    if (!known.key) {
        return;
    }
    const InstanceKey& key = *known.key;
    auto found = instancesByKey_.find(key);
    if (found != instancesByKey_.end()) {
        found.value()->windows_.append(id);
        markChanged(found.value());
        return;
    }
    if (!known.window.listed) {
        unplaced_.insert(id);
        return;
    }
    const auto namer = windows_.constFind(known.namedBy);
    const InstanceWindow& naming = namer != windows_.cend() ? namer->window : known.window;
    auto app = std::make_shared<WorkspaceInstance>(
        this, key.byProcess ? static_cast<qint32>(key.owner) : -1, key.appId, naming.displayName);
    app->strength_ = naming.strength;
    app->client_ = key.byProcess ? 0 : static_cast<quint64>(key.owner);
    instancesByKey_.insert(key, app);
    keys_.insert(app.get(), key);
    if (key.byProcess || key.owner != 0) {
        const InstanceKey owner{key.byProcess, key.owner, {}};
        ownerApps_[owner].append(app);
        ownersToRename_.insert(owner);
    }
    instances_.append(app);
    listed_.reset();
    reports.launched.append(app);
    reports.listChanged = true;
    app->windows_.append(id);
    // Windows that left the desktop's list while their instance was gone join it again.
    for (auto it = unplaced_.begin(); it != unplaced_.end();) {
        const auto stray = windows_.constFind(*it);
        if (stray != windows_.cend() && stray->key == key) {
            app->windows_.append(*it);
            it = unplaced_.erase(it);
        } else {
            ++it;
        }
    }
    markChanged(app);
}

void InstanceModel::unplace(quint64 id, const Known& known, bool moving) {
    if (unplaced_.remove(id) || !known.key) {
        return;
    }
    const auto found = instancesByKey_.constFind(*known.key);
    if (found != instancesByKey_.cend() && found.value()->windows_.removeOne(id)) {
        markChanged(found.value());
        if (moving) {
            found.value()->movedAway_ = true;
        }
    }
}

void InstanceModel::markChanged(const InstancePtr& app) {
    if (!app->markedChanged_) {
        app->markedChanged_ = true;
        changedApps_.append(app);
    }
}

void InstanceModel::finish(Reports& reports) {
    placeTouched(reports);
    // The front window, and every window it is a dialog of, make their instances active.
    QList<InstancePtr> active;
    quint64 id = activeWindow_;
    if (activeWindow_ != lastFront_) {
        const auto front = windows_.constFind(activeWindow_);
        selfFocused_ = front != windows_.cend() && tookFocusItself(*front) ? activeWindow_ : 0;
        frontMoves_ += activeWindow_ != 0 ? 1 : 0;
        lastFront_ = activeWindow_;
    }
    // Focus passes through no window on its way from one window to the next, and sits on none
    // while the pointer is on the desktop: neither moves the front to another app. Nor does an
    // app's answer to a quit request that took the focus by itself: the person did not turn to
    // it, and the app they had in front stays in front until they do.
    const bool keepFront = activeWindow_ == 0 || activeWindow_ == selfFocused_;
    for (int depth = 0; !keepFront && depth < kMaxParentDepth && id != 0; ++depth) {
        const auto found = windows_.constFind(id);
        if (found == windows_.cend()) {
            id = id == activeWindow_ ? activeParent_ : 0;
            continue;
        }
        const auto app =
            found->key ? instancesByKey_.constFind(*found->key) : instancesByKey_.cend();
        if (app != instancesByKey_.cend() && !active.contains(app.value())) {
            active.append(app.value());
        }
        id = found->window.parent;
    }
    if (!keepFront) {
        for (const InstancePtr& app : std::as_const(activeApps_)) {
            if (app->active_ && !active.contains(app)) {
                app->active_ = false;
                reports.deactivated.append(app);
            }
        }
        for (const InstancePtr& app : std::as_const(active)) {
            app->active_ = true;
        }
        activeApps_ = std::move(active);
    }

    if (changedApps_.isEmpty()) {
        return;
    }
    const QList<InstancePtr> changed = std::exchange(changedApps_, {});
    for (const InstancePtr& app : changed) {
        app->markedChanged_ = false;
        const bool movedAway = std::exchange(app->movedAway_, false);
        if (app->terminated_) {
            continue;
        }
        bool regular = false;
        bool allHidden = true;
        for (quint64 w : std::as_const(app->windows_)) {
            const InstanceWindow& window = windows_.constFind(w)->window;
            if (window.isRegular()) {
                regular = true;
                allHidden &= window.minimized;
            }
        }
        app->regular_ = regular;
        app->hidden_ = regular && allHidden;
        // Without a process, the windows are the instance's life; one whose windows all went
        // to another app of its process (a better ID came) ends with them, while one whose
        // windows closed lives on with its process.
        if ((app->processIdentifier_ < 0 || movedAway) && app->windows_.isEmpty()) {
            detach(*app);
            reports.terminated.append(app);
            reports.listChanged = true;
            forgetInstance(app);
        }
    }
}

bool InstanceModel::tookFocusItself(const Known& known) const {
    const auto app = known.key ? instancesByKey_.constFind(*known.key) : instancesByKey_.cend();
    if (app == instancesByKey_.cend()) {
        return false;
    }
    const quint64 request = (*app)->quitRequest_;
    return request != 0 && known.born >= request && known.frontMovesAtBirth == frontMoves_;
}

void InstanceModel::forgetInstance(const InstancePtr& app) {
    activeApps_.removeOne(app);
    instances_.removeOne(app);
    listed_.reset();
}

void InstanceModel::detach(WorkspaceInstance& app) {
    app.terminated_ = true;
    app.active_ = false;
    app.model_ = nullptr;
    const auto key = keys_.constFind(&app);
    if (key != keys_.cend()) {
        const auto found = instancesByKey_.constFind(*key);
        if (found != instancesByKey_.cend() && found.value().get() == &app) {
            instancesByKey_.erase(found);
        }
        if (key->byProcess || key->owner != 0) {
            const InstanceKey owner{key->byProcess, key->owner, {}};
            const auto apps = ownerApps_.find(owner);
            if (apps != ownerApps_.end()) {
                apps->removeIf([&app](const InstancePtr& other) { return other.get() == &app; });
                if (apps->isEmpty()) {
                    ownerApps_.erase(apps);
                }
            }
            // The owner's other windows may take another name now.
            ownersToRename_.insert(owner);
        }
        keys_.erase(key);
    }
}

bool InstanceModel::listsWindowsOf(qint32 processIdentifier) const {
    const auto ofProcess = byProcess_.constFind(processIdentifier);
    if (ofProcess == byProcess_.cend()) {
        return false;
    }
    return std::any_of(ofProcess->cbegin(), ofProcess->cend(),
                       [&](quint64 id) { return windows_.constFind(id)->window.listed; });
}

void InstanceModel::onProcessEnded(qint32 processIdentifier) {
    if (listsWindowsOf(processIdentifier) && !heldEnds_.contains(processIdentifier) &&
        actions_.requestUpdate()) {
        heldEnds_.insert(processIdentifier, QDeadlineTimer(heldEndLimit));
        if (!heldEndsDue_.isActive()) {
            heldEndsDue_.start(heldEndLimit);
        }
        return;
    }
    beginUpdate();
    Reports reports;
    endProcess(processIdentifier, reports);
    finish(reports);
    emitReports(reports);
}

void InstanceModel::onHeldEndsDue() {
    // A desktop that lags far behind, or windows a child keeps: the end comes all the same.
    beginUpdate();
    Reports reports;
    endHeldProcesses(reports, true);
    finish(reports);
    emitReports(reports);
}

void InstanceModel::endHeldProcesses(Reports& reports, bool dueOnly) {
    // Nearly always none: even an empty table's slots would be walked.
    if (heldEnds_.isEmpty()) {
        heldEndsDue_.stop();
        return;
    }
    for (auto it = heldEnds_.begin(); it != heldEnds_.end();) {
        const qint32 processIdentifier = it.key();
        const bool due = it.value().hasExpired();
        if (dueOnly ? !due : listsWindowsOf(processIdentifier) && !due) {
            ++it;
            continue;
        }
        it = heldEnds_.erase(it);
        endProcess(processIdentifier, reports);
    }
    if (heldEnds_.isEmpty()) {
        heldEndsDue_.stop();
        return;
    }
    qint64 soonest = heldEndLimit;
    for (const QDeadlineTimer& deadline : std::as_const(heldEnds_)) {
        soonest = std::min(soonest, deadline.remainingTime());
    }
    heldEndsDue_.start(static_cast<int>(std::max<qint64>(soonest, 0)));
}

void InstanceModel::endProcess(qint32 processIdentifier, Reports& reports) {
    emit processEnded(processIdentifier);
    for (auto it = instances_.begin(); it != instances_.end();) {
        const InstancePtr app = *it;
        if (app->processIdentifier_ != processIdentifier) {
            ++it;
            continue;
        }
        if (app->active_) {
            reports.deactivated.append(app);
        }
        detach(*app);
        reports.terminated.append(app);
        reports.listChanged = true;
        it = instances_.erase(it);
        activeApps_.removeOne(app);
        listed_.reset();
    }
    // Windows that outlive their process were left to a child; they are now a client without a
    // known process, and nothing later learned under this id is theirs.
    QList<quint64> endedClients;
    QList<quint64> orphans = byProcess_.value(processIdentifier);
    for (quint64 id : std::as_const(orphans)) {
        const quint64 client = windows_.constFind(id)->window.client;
        if (client != 0 && !endedClients_.contains(client)) {
            endedClients_.insert(client);
            endedClients.append(client);
        }
    }
    // Nor is any other process the client may name.
    for (quint64 client : std::as_const(endedClients)) {
        for (quint64 id : byClient_.value(client)) {
            if (windows_.constFind(id)->window.processIdentifier > 0 && !orphans.contains(id)) {
                orphans.append(id);
            }
        }
    }
    for (quint64 id : std::as_const(orphans)) {
        Known& known = *windows_.find(id);
        // Its instance went with the process, or it leaves the one it had for another.
        unplace(id, known, true);
        known.key.reset();
        orphanWindows_.insert(id);
        countToProcess(id, known.window, -1);
        touchTree(id);
    }
    sandboxAppIds_.remove(processIdentifier);
    const auto watch = watches_.find(processIdentifier);
    if (watch != watches_.end()) {
        // We may be inside its signal.
        watch->second.release()->deleteLater();
        watches_.erase(watch);
    }
}

void InstanceModel::emitReports(const Reports& reports) {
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

QList<RunningApplicationPtr> InstanceModel::runningApplications() const {
    // Asked every tick and by every view; the list changes far less often.
    if (!listed_) {
        QList<RunningApplicationPtr> list;
        list.reserve(instances_.size());
        for (const auto& app : instances_) {
            list.append(app);
        }
        listed_ = std::move(list);
    }
    return *listed_;
}

bool InstanceModel::mayActOn(const WorkspaceInstance& app) const {
    return !app.terminated_ && !isOwnProcess(app.processIdentifier_) && actions_.canAct();
}

void InstanceModel::hide(const WorkspaceInstance& app) {
    if (!mayActOn(app)) {
        return;
    }
    QList<quint64> regular;
    for (quint64 w : app.windows_) {
        if (windows_.constFind(w)->window.isRegular()) {
            regular.append(w);
        }
    }
    if (!regular.isEmpty()) {
        actions_.minimize(regular);
    }
}

bool InstanceModel::isAnsweringQuit(const WorkspaceInstance& app) const {
    if (app.quitRequest_ == 0) {
        return false;
    }
    // Any window of the app that appeared since the request is its answer, dialog or not: not
    // every desktop marks an app's question as its dialog (sway 1.10 and later name no parent,
    // and tile it).
    return std::any_of(app.windows_.cbegin(), app.windows_.cend(),
                       [&](quint64 w) { return windows_.constFind(w)->born >= app.quitRequest_; });
}

bool InstanceModel::terminate(WorkspaceInstance& app) {
    if (!mayActOn(app)) {
        return false;
    }
    if (isAnsweringQuit(app)) {
        // Another ask could only close its question or pull it in front of the person's work.
        return true;
    }
    const QSet<quint64> own(app.windows_.cbegin(), app.windows_.cend());
    QList<quint64> mains;
    for (quint64 w : app.windows_) {
        const InstanceWindow& window = windows_.constFind(w)->window;
        if (window.closeable && !own.contains(window.parent)) {
            mains.append(w);
        }
    }
    if (mains.isEmpty() || actions_.close(mains) == 0) {
        return false;
    }
    app.quitRequest_ = ++quitRequests_;
    return true;
}

} // namespace lullwick
