// SPDX-License-Identifier: GPL-3.0-or-later
#include "LateWorkspace.h"

namespace lullwick {

// Forwards its queries to one owned workspace once `attach` has set it; until then they get
// neutral answers such as empty lists and null values. Signals are chained from the inner
// workspace to the same signals here, so listeners connect to this object once, before or after
// `attach`. `inner_` is set before anything is emitted, because a slot run by those signals may
// query this object.
LateWorkspace::LateWorkspace(std::optional<QString> ownBundleIdentifier, QObject* parent)
    : Workspace(parent), ownBundleIdentifier_(std::move(ownBundleIdentifier)) {}

LateWorkspace::~LateWorkspace() = default;

void LateWorkspace::attach(std::unique_ptr<Workspace> workspace) {
    // A null workspace leaves the state as it was, so a later call can still attach one.
    if (inner_ || !workspace) {
        return;
    }
    inner_ = std::move(workspace);
    Workspace* inner = inner_.get();
    connect(inner, &Workspace::applicationDeactivated, this, &Workspace::applicationDeactivated);
    connect(inner, &Workspace::applicationTerminated, this, &Workspace::applicationTerminated);
    connect(inner, &Workspace::applicationLaunched, this, &Workspace::applicationLaunched);
    connect(inner, &Workspace::runningApplicationsChanged, this,
            &Workspace::runningApplicationsChanged);
    connect(inner, &Workspace::sightChanged, this, &Workspace::sightChanged);
    // What was there before is new to everyone who listened to the empty stand-in.
    for (const RunningApplicationPtr& app : inner->runningApplications()) {
        // With three apps already running, listeners get three launches, then a single list
        // change.
        emit applicationLaunched(app);
    }
    emit runningApplicationsChanged();
    // `sight()` answered `complete` until now, so only another value is a change to report.
    if (inner->sight() != WorkspaceSight::complete) {
        emit sightChanged();
    }
}

QList<RunningApplicationPtr> LateWorkspace::runningApplications() const {
    return inner_ ? inner_->runningApplications() : QList<RunningApplicationPtr>{};
}

std::optional<QString> LateWorkspace::applicationLocation(const QString& bundleIdentifier) const {
    return inner_ ? inner_->applicationLocation(bundleIdentifier) : std::nullopt;
}

QString LateWorkspace::iconForFile(const QString& path) const {
    return inner_ ? inner_->iconForFile(path) : QString();
}

std::optional<QString> LateWorkspace::ownBundleIdentifier() const {
    // The one answer with a value of its own before `attach`; afterwards the inner workspace's
    // counts, even if null.
    return inner_ ? inner_->ownBundleIdentifier() : ownBundleIdentifier_;
}

std::optional<quint64> LateWorkspace::memoryFootprint(qint32 processIdentifier) const {
    return inner_ ? inner_->memoryFootprint(processIdentifier) : std::nullopt;
}

QList<qint32> LateWorkspace::childProcessIdentifiers(qint32 processIdentifier) const {
    return inner_ ? inner_->childProcessIdentifiers(processIdentifier) : QList<qint32>{};
}

WorkspaceSight LateWorkspace::sight() const {
    return inner_ ? inner_->sight() : WorkspaceSight::complete;
}

void LateWorkspace::fixSight() {
    if (inner_) {
        inner_->fixSight();
    }
}

} // namespace lullwick
