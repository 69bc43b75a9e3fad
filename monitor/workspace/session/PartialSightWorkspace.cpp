// SPDX-License-Identifier: GPL-3.0-or-later
#include "PartialSightWorkspace.h"

namespace lullwick {

// Wraps a workspace it owns and alters a single answer, `sight()`. The other queries go straight
// to the inner workspace, and its signals are chained to the same ones here, so listeners need
// only the wrapper. `inner_` is dereferenced without a check from construction on, so it must not
// be null.
PartialSightWorkspace::PartialSightWorkspace(std::unique_ptr<Workspace> inner,
                                             WorkspaceSight limited, QObject* parent)
    : Workspace(parent), inner_(std::move(inner)), limited_(limited) {
    connect(inner_.get(), &Workspace::applicationDeactivated, this,
            &Workspace::applicationDeactivated);
    connect(inner_.get(), &Workspace::applicationTerminated, this,
            &Workspace::applicationTerminated);
    connect(inner_.get(), &Workspace::applicationLaunched, this, &Workspace::applicationLaunched);
    connect(inner_.get(), &Workspace::runningApplicationsChanged, this,
            &Workspace::runningApplicationsChanged);
    // Passed on without comparing: if the inner sight goes from `complete` to the value held in
    // `limited_`, this is sent although `sight()` here stays the same.
    connect(inner_.get(), &Workspace::sightChanged, this, &Workspace::sightChanged);
}

PartialSightWorkspace::~PartialSightWorkspace() = default;

QList<RunningApplicationPtr> PartialSightWorkspace::runningApplications() const {
    return inner_->runningApplications();
}

std::optional<QString>
PartialSightWorkspace::applicationLocation(const QString& bundleIdentifier) const {
    return inner_->applicationLocation(bundleIdentifier);
}

QString PartialSightWorkspace::iconForFile(const QString& path) const {
    return inner_->iconForFile(path);
}

std::optional<QString> PartialSightWorkspace::ownBundleIdentifier() const {
    return inner_->ownBundleIdentifier();
}

std::optional<quint64> PartialSightWorkspace::memoryFootprint(qint32 processIdentifier) const {
    return inner_->memoryFootprint(processIdentifier);
}

QList<qint32> PartialSightWorkspace::childProcessIdentifiers(qint32 processIdentifier) const {
    return inner_->childProcessIdentifiers(processIdentifier);
}

WorkspaceSight PartialSightWorkspace::sight() const {
    // A worse sight of the inner workspace (its connection went away) is the one to tell.
    const WorkspaceSight own = inner_->sight();
    // With the inner sight `complete` the answer is `limited_`; with it `lost`, the answer is
    // `lost`.
    return own == WorkspaceSight::complete ? limited_ : own;
}

void PartialSightWorkspace::fixSight() {
    // Reaches the inner workspace only: `limited_` is not changed by it, so an inner sight back at
    // `complete` still reads as `limited_` here.
    inner_->fixSight();
}

} // namespace lullwick
