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

} // namespace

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

qsizetype InstanceModel::rootOf(qsizetype index) const {
    for (int depth = 0; depth < kMaxParentDepth; ++depth) {
        const quint64 parent = windows_.at(index).parent;
        const auto found = parent != 0 ? windowIndex_.constFind(parent) : windowIndex_.cend();
        if (found == windowIndex_.cend() || *found == index) {
            break;
        }
        index = *found;
    }
    return index;
}

void InstanceModel::placeWindows() {
    using Strength = AppIdentity::Strength;
    // Who made a window, where the desktop tells: its process, else its client.
    auto ownerOf = [](const InstanceWindow& window) -> std::optional<InstanceKey> {
        if (window.processIdentifier >= 0) {
            return InstanceKey{true, window.processIdentifier, {}};
        }
        if (window.client != 0) {
            return InstanceKey{false, static_cast<qint64>(window.client), {}};
        }
        return std::nullopt;
    };
    auto isPending = [](const InstanceWindow& window) {
        return window.processPending && window.processIdentifier < 0;
    };
    QList<qsizetype> roots;
    roots.reserve(windows_.size());
    for (qsizetype i = 0; i < windows_.size(); ++i) {
        roots.append(rootOf(i));
    }
    // The window that names each owner's app: the surest ID, a taskbar window's before
    // another's, the first to appear before later ones. A dialog another process shows for
    // the app has no say in its name.
    QHash<InstanceKey, qsizetype> namers;
    for (qsizetype i = 0; i < windows_.size(); ++i) {
        const InstanceWindow& window = windows_.at(i);
        const std::optional<InstanceKey> owner = ownerOf(window);
        if (!window.listed || !owner || window.appId.isEmpty() ||
            ownerOf(windows_.at(roots.at(i))) != owner) {
            continue;
        }
        const auto known = namers.find(*owner);
        if (known == namers.end()) {
            namers.insert(*owner, i);
            continue;
        }
        const InstanceWindow& namer = windows_.at(*known);
        if (window.strength > namer.strength ||
            (window.strength == namer.strength && window.isRegular() && !namer.isRegular())) {
            *known = i;
        }
    }
    // An app keeps the name it has while no surer one comes, so that it does not change back
    // when the window that named it closes.
    QHash<InstanceKey, const WorkspaceInstance*> named;
    for (const auto& app : std::as_const(instances_)) {
        const InstanceKey owner = app->processIdentifier_ >= 0
                                      ? InstanceKey{true, app->processIdentifier_, {}}
                                      : InstanceKey{false, static_cast<qint64>(app->client_), {}};
        if (!owner.byProcess && owner.owner == 0) {
            continue;
        }
        const auto known = named.constFind(owner);
        if (known == named.cend() || (*known)->strength_ < app->strength_) {
            named.insert(owner, app.get());
        }
    }
    keys_.clear();
    keys_.reserve(windows_.size());
    namedBy_.clear();
    namedBy_.reserve(windows_.size());
    for (qsizetype i = 0; i < windows_.size(); ++i) {
        // A dialog is part of the app of the window it belongs to, whatever it calls itself
        // and whichever process shows it.
        const qsizetype root = roots.at(i);
        const InstanceWindow& top = windows_.at(root);
        namedBy_.append(root);
        if (isPending(top)) {
            keys_.append(std::nullopt);
            continue;
        }
        const std::optional<InstanceKey> owner = ownerOf(top);
        InstanceKey key = owner.value_or(InstanceKey{});
        key.appId = top.appId;
        if (owner && top.strength < Strength::installed) {
            // What the toolkit or the window calls itself is no app of its own: the person sees
            // the app its process's windows name most surely.
            const qsizetype namer = namers.value(*owner, root);
            const WorkspaceInstance* current = named.value(*owner);
            if (current != nullptr && current->strength_ >= windows_.at(namer).strength) {
                key.appId = current->appId_;
            } else {
                key.appId = windows_.at(namer).appId;
                namedBy_.last() = namer;
            }
        }
        keys_.append(std::move(key));
    }
}

void InstanceModel::update(QList<InstanceWindow> windows, quint64 activeWindow,
                           quint64 activeParent) {
    windows_ = std::move(windows);
    activeWindow_ = activeWindow;
    activeParent_ = activeParent;
    Reports reports;
    endHeldProcesses(reports, false);
    apply(reports);
    emitReports(reports);
}

void InstanceModel::change(QList<InstanceWindow> changed, const QList<quint64>& removed,
                           quint64 activeWindow, quint64 activeParent) {
    if (!removed.isEmpty()) {
        const QSet<quint64> gone(removed.cbegin(), removed.cend());
        windows_.removeIf(
            [&gone](const InstanceWindow& window) { return gone.contains(window.id); });
    }
    QHash<quint64, qsizetype> at;
    if (!changed.isEmpty()) {
        at.reserve(windows_.size());
        for (qsizetype i = 0; i < windows_.size(); ++i) {
            at.insert(windows_.at(i).id, i);
        }
    }
    for (InstanceWindow& window : changed) {
        const auto found = at.constFind(window.id);
        if (found != at.cend()) {
            windows_[*found] = std::move(window);
        } else {
            at.insert(window.id, windows_.size());
            windows_.append(std::move(window));
        }
    }
    activeWindow_ = activeWindow;
    activeParent_ = activeParent;
    Reports reports;
    endHeldProcesses(reports, false);
    apply(reports);
    emitReports(reports);
}

QList<quint64> InstanceModel::windowsOfProcess(qint32 processIdentifier) const {
    QList<quint64> windows;
    for (const InstanceWindow& window : windows_) {
        if (window.processIdentifier == processIdentifier) {
            windows.append(window.id);
        }
    }
    return windows;
}

void InstanceModel::apply(Reports& reports) {
    windowIndex_.clear();
    windowIndex_.reserve(windows_.size());
    // A desktop's first read brings every window at once; its tables grow once, not stepwise.
    windowBorn_.reserve(windows_.size());
    instancesByKey_.reserve(windows_.size());
    QSet<quint64> clientsSeen;
    for (qsizetype i = 0; i < windows_.size(); ++i) {
        InstanceWindow& window = windows_[i];
        window.processIdentifier = effectiveProcess(window);
        windowIndex_.insert(window.id, i);
        if (window.client != 0) {
            clientsSeen.insert(window.client);
        }
        if (!windowBorn_.contains(window.id)) {
            windowBorn_.insert(window.id, quitRequests_);
            frontMovesAtBirth_.insert(window.id, frontMoves_);
        }
    }
    for (auto it = windowBorn_.begin(); it != windowBorn_.end();) {
        it = windowIndex_.contains(it.key()) ? std::next(it) : windowBorn_.erase(it);
    }
    for (auto it = frontMovesAtBirth_.begin(); it != frontMovesAtBirth_.end();) {
        it = windowIndex_.contains(it.key()) ? std::next(it) : frontMovesAtBirth_.erase(it);
    }
    for (auto it = orphanWindows_.begin(); it != orphanWindows_.end();) {
        it = windowIndex_.contains(*it) ? std::next(it) : orphanWindows_.erase(it);
    }
    endedClients_.intersect(clientsSeen);

    placeWindows();

    // An instance whose windows all went to another app of its process (a better ID came)
    // ends with them; one whose windows closed lives on with its process.
    QSet<const WorkspaceInstance*> hadWindows;
    for (const auto& app : instances_) {
        if (std::any_of(app->windows_.cbegin(), app->windows_.cend(),
                        [this](quint64 w) { return windowIndex_.contains(w); })) {
            hadWindows.insert(app.get());
        }
        app->windows_.clear();
    }
    for (qsizetype i = 0; i < windows_.size(); ++i) {
        const InstanceWindow& window = windows_.at(i);
        const std::optional<InstanceKey>& key = keys_.at(i);
        if (!key) {
            continue;
        }
        auto found = instancesByKey_.find(*key);
        if (found == instancesByKey_.end()) {
            if (!window.listed) {
                continue;
            }
            const InstanceWindow& namer = windows_.at(namedBy_.at(i));
            auto app = std::make_shared<WorkspaceInstance>(
                this, key->byProcess ? static_cast<qint32>(key->owner) : -1, key->appId,
                namer.displayName);
            app->strength_ = namer.strength;
            app->client_ = key->byProcess ? 0 : static_cast<quint64>(key->owner);
            found = instancesByKey_.insert(*key, app);
            instances_.append(app);
            listed_.reset();
            reports.launched.append(app);
            reports.listChanged = true;
        }
        found.value()->windows_.append(window.id);
    }

    // The front window, and every window it is a dialog of, make their instances active.
    QSet<const WorkspaceInstance*> active;
    quint64 id = activeWindow_;
    if (activeWindow_ != lastFront_) {
        const auto index = windowIndex_.constFind(activeWindow_);
        selfFocused_ = index != windowIndex_.cend() && tookFocusItself(*index) ? activeWindow_ : 0;
        frontMoves_ += activeWindow_ != 0 ? 1 : 0;
        lastFront_ = activeWindow_;
    }
    // Focus passes through no window on its way from one window to the next, and sits on none
    // while the pointer is on the desktop: neither moves the front to another app. Nor does an
    // app's answer to a quit request that took the focus by itself: the person did not turn to
    // it, and the app they had in front stays in front until they do.
    const bool keepFront = activeWindow_ == 0 || activeWindow_ == selfFocused_;
    for (int depth = 0; depth < kMaxParentDepth && id != 0; ++depth) {
        const auto index = windowIndex_.constFind(id);
        if (index == windowIndex_.cend()) {
            id = id == activeWindow_ ? activeParent_ : 0;
            continue;
        }
        const InstanceWindow& window = windows_.at(*index);
        const std::optional<InstanceKey>& key = keys_.at(*index);
        const auto app = key ? instancesByKey_.constFind(*key) : instancesByKey_.cend();
        if (app != instancesByKey_.cend()) {
            active.insert(app->get());
        }
        id = window.parent;
    }

    for (auto it = instances_.begin(); it != instances_.end();) {
        WorkspaceInstance& app = **it;
        bool regular = false;
        bool allHidden = true;
        for (quint64 w : std::as_const(app.windows_)) {
            const InstanceWindow& window = windows_.at(windowIndex_.value(w));
            if (window.isRegular()) {
                regular = true;
                allHidden &= window.minimized;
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
        if ((app.processIdentifier_ < 0 || hadWindows.contains(&app)) && app.windows_.isEmpty()) {
            detach(app);
            reports.terminated.append(*it);
            reports.listChanged = true;
            it = instances_.erase(it);
            listed_.reset();
            continue;
        }
        ++it;
    }
}

bool InstanceModel::tookFocusItself(qsizetype index) const {
    const InstanceWindow& window = windows_.at(index);
    const std::optional<InstanceKey>& key = keys_.at(index);
    const auto app = key ? instancesByKey_.constFind(*key) : instancesByKey_.cend();
    if (app == instancesByKey_.cend()) {
        return false;
    }
    const quint64 request = (*app)->quitRequest_;
    return request != 0 && windowBorn_.value(window.id) >= request &&
           frontMovesAtBirth_.value(window.id) == frontMoves_;
}

void InstanceModel::detach(WorkspaceInstance& app) {
    app.terminated_ = true;
    app.active_ = false;
    app.model_ = nullptr;
    for (auto it = instancesByKey_.begin(); it != instancesByKey_.end();) {
        it = it.value().get() == &app ? instancesByKey_.erase(it) : std::next(it);
    }
}

bool InstanceModel::listsWindowsOf(qint32 processIdentifier) const {
    return std::any_of(windows_.cbegin(), windows_.cend(), [&](const InstanceWindow& window) {
        return window.listed && window.processIdentifier == processIdentifier;
    });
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
    Reports reports;
    endProcess(processIdentifier, reports);
    apply(reports);
    emitReports(reports);
}

void InstanceModel::onHeldEndsDue() {
    // A desktop that lags far behind, or windows a child keeps: the end comes all the same.
    Reports reports;
    endHeldProcesses(reports, true);
    apply(reports);
    emitReports(reports);
}

void InstanceModel::endHeldProcesses(Reports& reports, bool dueOnly) {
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
        WorkspaceInstance& app = **it;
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
        listed_.reset();
    }
    // Windows that outlive their process were left to a child; they are now a client without a
    // known process, and nothing later learned under this id is theirs.
    for (const InstanceWindow& window : std::as_const(windows_)) {
        if (window.processIdentifier == processIdentifier) {
            orphanWindows_.insert(window.id);
            if (window.client != 0) {
                endedClients_.insert(window.client);
            }
        }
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
        if (windows_.at(windowIndex_.value(w)).isRegular()) {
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
                       [&](quint64 w) { return windowBorn_.value(w) >= app.quitRequest_; });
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
        const InstanceWindow& window = windows_.at(windowIndex_.value(w));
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
