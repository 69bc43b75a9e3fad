// SPDX-License-Identifier: GPL-3.0-or-later
#include "ToplevelWorkspace.h"

#include "monitor/workspace/catalog/LocalDesktop.h"
#include "monitor/workspace/process/BusNameOwners.h"

namespace lullwick {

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

void ToplevelWorkspace::refresh() {
    const QList<ToplevelWindow> windows = source_->windows();
    QHash<quint64, Known> known;
    known.reserve(windows.size());
    QList<InstanceWindow> records;
    records.reserve(windows.size());
    quint64 active = 0;
    hasProvisional_ = false;
    for (const ToplevelWindow& window : windows) {
        const auto earlier = known_.constFind(window.id);
        Known k;
        if (earlier == known_.cend()) {
            k = identify(window, nullptr);
        } else if (earlier->provisional || earlier->processPending) {
            k = identify(window, &*earlier);
        } else {
            k = *earlier;
        }
        k.reportedProcess = window.processIdentifier;
        k.reportedAppId = window.appId;
        known.insert(window.id, k);
        if (k.provisional) {
            // Listed once its process's bus names are known, so it is never listed under a
            // name it would lose a moment later.
            hasProvisional_ = true;
            continue;
        }
        InstanceWindow record;
        record.id = window.id;
        record.processIdentifier = k.processIdentifier;
        record.appId = k.identity.appId;
        record.displayName = k.identity.displayName;
        record.strength = k.identity.strength;
        record.processPending = k.processPending;
        record.parent = window.parent;
        record.normalType = window.normalType;
        record.skipTaskbar = window.skipTaskbar;
        record.minimized = window.minimized;
        record.closeable = window.closeable;
        records.append(std::move(record));
        if (window.active && active == 0) {
            active = window.id;
        }
    }
    known_ = std::move(known);
    model_.update(std::move(records), active);
}

bool ToplevelWorkspace::canAct() const {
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
