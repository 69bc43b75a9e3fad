// SPDX-License-Identifier: GPL-3.0-or-later
#include "ToplevelWorkspace.h"

#include "monitor/workspace/catalog/LocalDesktop.h"
#include "monitor/workspace/process/BusNameOwners.h"

#include <QSet>
#include <algorithm>

namespace lullwick {

// Turns a source's window list into running applications. Each batch of the source's changes runs
// refresh, which names new windows through identify, keeps the names already decided in known_,
// and hands the instance model a complete list of records with the active window. Windows whose
// process may still gain a better name from the session bus are held back, and a change of the bus
// names runs refresh again while there are any. The model's signals are passed on as the
// workspace's own, and minimise and close requests go to the source one window at a time.
ToplevelWorkspace::ToplevelWorkspace(std::unique_ptr<ToplevelSource> source,
                                     const DesktopEntryCatalog& catalog,
                                     std::optional<QString> ownBundleIdentifier,
                                     std::unique_ptr<BusNameOwners> busNames, QObject* parent)
    : Workspace(parent), source_(std::move(source)), catalog_(catalog),
      ownBundleIdentifier_(std::move(ownBundleIdentifier)), busNames_(std::move(busNames)),
      model_(*this) {
    connect(&model_, &InstanceModel::applicationDeactivated, this,
            &Workspace::applicationDeactivated);
    connect(&model_, &InstanceModel::applicationTerminated, this,
            &Workspace::applicationTerminated);
    connect(&model_, &InstanceModel::applicationLaunched, this, &Workspace::applicationLaunched);
    connect(&model_, &InstanceModel::runningApplicationsChanged, this,
            &Workspace::runningApplicationsChanged);
    connect(source_.get(), &ToplevelSource::windowsChanged, this, &ToplevelWorkspace::refresh);
    connect(source_.get(), &ToplevelSource::sightChanged, this, &Workspace::sightChanged);
    if (busNames_) {
        connect(busNames_.get(), &BusNameOwners::changed, this, [this] {
            if (hasProvisional_) {
                refresh();
            }
        });
    }
    // The source may already hold windows that it announced before the connections above were
    // made.
    refresh();
}

ToplevelWorkspace::~ToplevelWorkspace() {
    // The model goes before the source; nothing the source sends on its way out may reach it.
    disconnect(source_.get(), nullptr, this, nullptr);
}

QList<RunningApplicationPtr> ToplevelWorkspace::runningApplications() const {
    return model_.runningApplications();
}

std::optional<QString>
ToplevelWorkspace::applicationLocation(const QString& bundleIdentifier) const {
    return LocalDesktop::applicationLocation(catalog_, bundleIdentifier);
}

QString ToplevelWorkspace::iconForFile(const QString& path) const {
    return LocalDesktop::iconForFile(catalog_, path);
}

std::optional<quint64> ToplevelWorkspace::memoryFootprint(qint32 processIdentifier) const {
    return LocalDesktop::memoryFootprint(processIdentifier);
}

QList<qint32> ToplevelWorkspace::childProcessIdentifiers(qint32 processIdentifier) const {
    return LocalDesktop::childProcessIdentifiers(processIdentifier);
}

ToplevelWorkspace::Known ToplevelWorkspace::identify(const ToplevelWindow& window,
                                                     const Known* earlier) {
    Known known;
    // Watched before anything of the process is read, so what is read is that process's.
    known.processIdentifier = earlier != nullptr && !earlier->processPending
                                  ? earlier->processIdentifier
                                  : model_.adoptProcess(window.processIdentifier);
    known.processPending = known.processIdentifier < 0 && window.processPending;
    const qint32 pid = known.processIdentifier;
    AppIdentity::Clues clues;
    clues.compositorAppId = window.compositorAppId;
    clues.gtkApplicationId = window.gtkApplicationId;
    clues.kdeDesktopFile = window.kdeDesktopFile;
    clues.appId = window.appId;
    clues.ownProcess = model_.isOwnProcess(pid);
    if (!window.sandboxAppId.isEmpty()) {
        clues.sandboxAppId = window.sandboxAppId;
    } else if (pid > 0 && clues.gtkApplicationId.isEmpty() && clues.kdeDesktopFile.isEmpty()) {
        clues.sandboxAppId = model_.sandboxAppId(pid);
    }
    if (busNames_ && pid > 0) {
        clues.busNames = busNames_->namesOf(pid);
    }
    known.identity = AppIdentity::resolve(clues, catalog_, ownBundleIdentifier_);
    known.provisional =
        pid > 0 && busNames_ && busNames_->isSettling() &&
        (known.identity.isRaw() || known.identity.basis == AppIdentity::Basis::none);
    return known;
}

namespace {

// Sources copy their strings from their own records, so the same text is mostly the same data.
bool same(const QString& a, const QString& b) {
    return a.size() == b.size() && (a.constData() == b.constData() || a == b);
}

bool same(const ToplevelWindow& a, const ToplevelWindow& b) {
    return a.id == b.id && a.processIdentifier == b.processIdentifier &&
           a.processPending == b.processPending && a.parent == b.parent &&
           a.normalType == b.normalType && a.skipTaskbar == b.skipTaskbar && a.active == b.active &&
           a.minimized == b.minimized && a.closeable == b.closeable && same(a.appId, b.appId) &&
           same(a.compositorAppId, b.compositorAppId) &&
           same(a.gtkApplicationId, b.gtkApplicationId) &&
           same(a.kdeDesktopFile, b.kdeDesktopFile) && same(a.sandboxAppId, b.sandboxAppId) &&
           same(a.title, b.title);
}

} // namespace

bool ToplevelWorkspace::describe(const ToplevelWindow& window, Known& known,
                                 InstanceWindow& record) {
    known.reportedProcess = window.processIdentifier;
    known.reportedAppId = window.appId;
    known.seen = window;
    if (known.provisional) {
        // Listed once its process's bus names are known, so it is never listed under a name
        // it would lose a moment later.
        return false;
    }
    record.id = window.id;
    record.processIdentifier = known.processIdentifier;
    record.appId = known.identity.appId;
    record.displayName = known.identity.displayName;
    record.strength = known.identity.strength;
    record.processPending = known.processPending;
    record.parent = window.parent;
    record.normalType = window.normalType;
    record.skipTaskbar = window.skipTaskbar;
    record.minimized = window.minimized;
    record.closeable = window.closeable;
    return true;
}

void ToplevelWorkspace::forget(quint64 id, QList<quint64>& removed) {
    const auto gone = known_.find(id);
    if (gone == known_.end()) {
        return;
    }
    if (gone->modelled) {
        removed.append(id);
    }
    known_.erase(gone);
    active_.remove(id);
}

void ToplevelWorkspace::look(const ToplevelWindow& window, QList<InstanceWindow>& changed,
                             QList<quint64>& removed, bool& provisional) {
    auto found = known_.find(window.id);
    if (found == known_.end()) {
        found = known_.insert(window.id, identify(window, nullptr));
    } else if (found->provisional || found->processPending ||
               (!window.compositorAppId.isEmpty() &&
                !same(window.compositorAppId, found->seen.compositorAppId))) {
        // The compositor's own answer outranks what the window was first named by.
        const bool modelled = found->modelled;
        *found = identify(window, &*found);
        found->modelled = modelled;
    } else if (same(found->seen, window)) {
        return;
    }
    if (window.active) {
        active_.insert(window.id);
    } else {
        active_.remove(window.id);
    }
    InstanceWindow record;
    if (describe(window, *found, record)) {
        found->modelled = true;
        changed.append(std::move(record));
    } else if (found->modelled) {
        found->modelled = false;
        removed.append(window.id);
    }
    provisional |= found->provisional || found->processPending;
}

quint64 ToplevelWorkspace::front(const QList<ToplevelWindow>* windows) const {
    if (active_.isEmpty()) {
        return 0;
    }
    if (active_.size() == 1) {
        const quint64 id = *active_.cbegin();
        const auto found = known_.constFind(id);
        return found != known_.cend() && found->modelled ? id : 0;
    }
    const QList<ToplevelWindow> listed = windows != nullptr ? *windows : source_->windows();
    for (const ToplevelWindow& window : listed) {
        if (window.active) {
            const auto found = known_.constFind(window.id);
            if (found != known_.cend() && found->modelled) {
                return window.id;
            }
        }
    }
    return 0;
}

bool ToplevelWorkspace::followChanges() {
    // Windows still to be named again are looked at in every batch: then the whole list is.
    const ToplevelChanges* told = source_->lastChanges();
    if (told == nullptr || hasProvisional_ || told->batch != batch_ + 1) {
        return false;
    }
    batch_ = told->batch;
    QList<quint64> removed;
    for (const quint64 id : told->removed) {
        forget(id, removed);
    }
    QList<InstanceWindow> changed;
    bool provisional = false;
    for (const quint64 id : told->changed) {
        if (const ToplevelWindow* window = source_->window(id)) {
            look(*window, changed, removed, provisional);
        }
    }
    hasProvisional_ = provisional;
    if (seenKept_) {
        seen_ = {};
        seenKept_ = false;
    }
    model_.change(std::move(changed), removed, front(nullptr));
    return true;
}

void ToplevelWorkspace::refresh() {
    if (followChanges()) {
        return;
    }
    const QList<ToplevelWindow> windows = source_->windows();
    // A batch nearly always adds, removes or changes a few windows: only the part between what
    // stayed the same at the list's start and at its end is looked at, unless names are still
    // being learned.
    const qsizetype shorter = std::min(windows.size(), seen_.size());
    qsizetype head = 0;
    qsizetype tail = 0;
    if (!hasProvisional_) {
        while (head < shorter && same(windows[head], seen_[head])) {
            ++head;
        }
        while (tail < shorter - head &&
               same(windows[windows.size() - 1 - tail], seen_[seen_.size() - 1 - tail])) {
            ++tail;
        }
    }
    QSet<quint64> present;
    present.reserve(windows.size() - head - tail);
    for (qsizetype i = head; i < windows.size() - tail; ++i) {
        present.insert(windows[i].id);
    }
    QList<quint64> removed;
    if (seenKept_) {
        for (qsizetype i = head; i < seen_.size() - tail; ++i) {
            if (!present.contains(seen_[i].id)) {
                forget(seen_[i].id, removed);
            }
        }
    } else {
        // The list was not kept while changes were told: whatever is known was listed.
        QList<quint64> gone;
        for (auto known = known_.cbegin(); known != known_.cend(); ++known) {
            if (!present.contains(known.key())) {
                gone.append(known.key());
            }
        }
        for (const quint64 id : std::as_const(gone)) {
            forget(id, removed);
        }
    }
    QList<InstanceWindow> changed;
    bool provisional = false;
    for (qsizetype i = head; i < windows.size() - tail; ++i) {
        look(windows[i], changed, removed, provisional);
    }
    // Outside the part looked at nothing is provisional or waits for its process: with any,
    // the whole list is looked at.
    hasProvisional_ = provisional;
    seen_ = windows;
    seenKept_ = true;
    const ToplevelChanges* told = source_->lastChanges();
    batch_ = told != nullptr ? told->batch : 0;
    model_.change(std::move(changed), removed, front(&windows));
}

bool ToplevelWorkspace::canAct() const {
    // Only a lost connection rules requests out; with any other sight they are still handed to the
    // source.
    return source_->sight() != WorkspaceSight::lost;
}

void ToplevelWorkspace::minimize(const QList<quint64>& windows) {
    for (quint64 window : windows) {
        source_->minimize(window);
    }
}

void ToplevelWorkspace::setXwaylandClients(std::unique_ptr<XwaylandClients> clients) {
    xwayland_ = std::move(clients);
}

qsizetype ToplevelWorkspace::close(const QList<quint64>& windows) {
    qsizetype sent = 0;
    for (quint64 window : windows) {
        if (mayClose(window)) {
            sent += source_->close(window) ? 1 : 0;
        }
    }
    return sent;
}

bool ToplevelWorkspace::mayClose(quint64 window) {
    if (!xwayland_) {
        return true;
    }
    const auto found = known_.constFind(window);
    if (found == known_.cend()) {
        return false;
    }
    // The protocols do not say which windows are XWayland's. A process's X11 windows are
    // found by its id; where the desktop names no process, by the app ID, which a compositor
    // takes from an XWayland window's own properties. Whatever is not known yet is not risked.
    using Windows = XwaylandClients::Windows;
    const Windows windows = found->reportedProcess > 0
                                ? xwayland_->ofProcess(found->reportedProcess)
                                : xwayland_->ofAppId(found->reportedAppId);
    return windows == Windows::none || windows == Windows::takeDelete;
}

} // namespace lullwick
