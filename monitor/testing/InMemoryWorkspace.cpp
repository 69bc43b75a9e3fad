// SPDX-License-Identifier: GPL-3.0-or-later
#include "InMemoryWorkspace.h"

#include <QMetaObject>

namespace lullwick {

// Keeps a list of fake apps and tables of canned answers, and reads both back through the
// Workspace interface. The launch, activate and end calls change the list or an app's flags first
// and emit the matching signals afterwards, so a listener that queries the workspace sees the new
// state. Which app is in front is not stored: it is found from the active flags of the listed
// apps. Both ways of ending an app meet in one private method.
InMemoryWorkspace::InMemoryWorkspace(QObject* parent) : Workspace(parent) {}

// Each pointer is converted to the base type one by one, because a QList of derived pointers does
// not convert as a whole. The result is a snapshot that later launches leave unchanged.
QList<RunningApplicationPtr> InMemoryWorkspace::runningApplications() const {
    QList<RunningApplicationPtr> list;
    list.reserve(applications_.size());
    for (const App& app : applications_) {
        list.append(app);
    }
    return list;
}

std::optional<QString>
InMemoryWorkspace::applicationLocation(const QString& bundleIdentifier) const {
    // Looking up the iterator keeps a location that was never set (none) apart from one set to an
    // empty string.
    const auto found = locations_.constFind(bundleIdentifier);
    if (found == locations_.constEnd()) {
        return std::nullopt;
    }
    return *found;
}

// A path with no icon set gives a null QString.
QString InMemoryWorkspace::iconForFile(const QString& path) const {
    return icons_.value(path);
}

std::optional<quint64> InMemoryWorkspace::memoryFootprint(qint32 processIdentifier) const {
    const auto found = memory_.constFind(processIdentifier);
    if (found == memory_.constEnd()) {
        return std::nullopt;
    }
    return *found;
}

QList<qint32> InMemoryWorkspace::childProcessIdentifiers(qint32 processIdentifier) const {
    return children_.value(processIdentifier);
}

// A null app or one already listed is ignored without any signal, so an app is never listed twice.
void InMemoryWorkspace::launch(const App& app) {
    if (!app || applications_.contains(app)) {
        return;
    }
    // Set before the signals, so a listener finds the app already attached to its workspace and
    // listed.
    app->workspace_ = this;
    applications_.append(app);
    emit applicationLaunched(app);
    emit runningApplicationsChanged();
}

InMemoryWorkspace::App InMemoryWorkspace::launch(std::optional<QString> bundleIdentifier,
                                                 std::optional<QString> localizedName,
                                                 qint32 processIdentifier, bool regular) {
    auto app = std::make_shared<InMemoryRunningApplication>(
        std::move(bundleIdentifier), std::move(localizedName), processIdentifier, regular);
    launch(app);
    return app;
}

void InMemoryWorkspace::activate(const App& app) {
    // Taken before any flag changes: once the new app is marked active, two apps are active for a
    // moment and a search would return whichever is listed first.
    const App previous = frontApplication();
    // The first test also covers none when nothing is in front. An app that ended or was never
    // launched here cannot come to front.
    if (app == previous || (app && (app->terminated_ || !applications_.contains(app)))) {
        return;
    }
    if (app) {
        app->active_ = true;
        app->hidden_ = false;
    }
    if (previous) {
        // With none passed in, this is the only flag that changes, and nothing is in front
        // afterwards.
        previous->active_ = false;
        emit applicationDeactivated(previous);
    }
}

void InMemoryWorkspace::end(const App& app) {
    remove(app, true);
}

void InMemoryWorkspace::endWithoutReport(const App& app) {
    remove(app, false);
}

InMemoryWorkspace::App InMemoryWorkspace::frontApplication() const {
    for (const App& app : applications_) {
        if (app->active_) {
            return app;
        }
    }
    return nullptr;
}

void InMemoryWorkspace::setApplicationLocation(const QString& bundleIdentifier,
                                               std::optional<QString> path) {
    if (path) {
        locations_.insert(bundleIdentifier, *path);
    } else {
        locations_.remove(bundleIdentifier);
    }
}

void InMemoryWorkspace::setIconForFile(const QString& path, const QString& icon) {
    icons_.insert(path, icon);
}

void InMemoryWorkspace::setOwnBundleIdentifier(std::optional<QString> identifier) {
    ownBundleIdentifier_ = std::move(identifier);
}

void InMemoryWorkspace::setMemoryFootprint(qint32 processIdentifier, std::optional<quint64> bytes) {
    if (bytes) {
        memory_.insert(processIdentifier, *bytes);
    } else {
        memory_.remove(processIdentifier);
    }
}

void InMemoryWorkspace::setChildren(qint32 processIdentifier, QList<qint32> children) {
    children_.insert(processIdentifier, std::move(children));
}

void InMemoryWorkspace::remove(const App& app, bool report) {
    // Ending an app twice does nothing the second time, so a queued end may arrive after a direct
    // one.
    if (!app || !applications_.contains(app)) {
        return;
    }
    applications_.removeAll(app);
    app->terminated_ = true;
    // Ending the front app leaves nothing in front; no other app is activated and no deactivation
    // is reported.
    app->active_ = false;
    if (report) {
        emit applicationTerminated(app);
    }
    emit runningApplicationsChanged();
}

// The queued call holds the app strongly, so the pointer it reports is still valid even if the app
// has left the list by then.
void InMemoryWorkspace::reportLater(void (Workspace::*signal)(const RunningApplicationPtr&),
                                    const App& app) {
    QMetaObject::invokeMethod(
        this, [this, signal, app] { emit(this->*signal)(app); }, Qt::QueuedConnection);
}

void InMemoryWorkspace::endLater(const App& app) {
    // Weak, so an app the test dropped meanwhile is not kept alive by the pending call.
    QMetaObject::invokeMethod(
        this,
        [this, weak = std::weak_ptr<InMemoryRunningApplication>(app)] {
            if (const App app = weak.lock()) {
                end(app);
            }
        },
        Qt::QueuedConnection);
}

} // namespace lullwick
