// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RunningApplication.h"
#include "WorkspaceSight.h"

#include <QList>
#include <QObject>
#include <QString>
#include <optional>

namespace lullwick {

/// The running applications of the desktop and the few process facts the engine needs.
/// Everything is used on the main thread only, and every report arrives there.
class Workspace : public QObject {
    Q_OBJECT
public:
    explicit Workspace(QObject* parent = nullptr);
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;
    ~Workspace() override;

    /// Every running app, one object per instance, in the system's order; the same object for
    /// the same instance on every call. Costs no request to the window system.
    virtual QList<RunningApplicationPtr> runningApplications() const = 0;
    /// The desktop file of the installed app; none when it is not installed.
    virtual std::optional<QString> applicationLocation(const QString& bundleIdentifier) const = 0;
    /// The icon named by an app's desktop file: a theme icon name or an absolute path; empty
    /// when the file names none or cannot be read.
    virtual QString iconForFile(const QString& path) const = 0;
    /// Lullwick's own app ID; none when unknown.
    virtual std::optional<QString> ownBundleIdentifier() const = 0;
    /// The memory that goes away with the process, in bytes; none when it cannot be read (the
    /// process ended, or belongs to another user).
    virtual std::optional<quint64> memoryFootprint(qint32 processIdentifier) const = 0;
    /// The direct children of a process; empty when it has none or they cannot be read.
    virtual QList<qint32> childProcessIdentifiers(qint32 processIdentifier) const = 0;
    /// How much of the session's apps this workspace sees; `complete` unless a backend knows
    /// better.
    virtual WorkspaceSight sight() const { return WorkspaceSight::complete; }
    /// Does what the program itself can do about the current sight (switching on Lullwick's
    /// shell extension where it is installed but off); nothing where nothing can be done.
    virtual void fixSight() {}

signals:
    /// An app left the front.
    void applicationDeactivated(const lullwick::RunningApplicationPtr& app);
    /// An app's process ended.
    void applicationTerminated(const lullwick::RunningApplicationPtr& app);
    /// A new instance appeared.
    void applicationLaunched(const lullwick::RunningApplicationPtr& app);
    /// The list changed in any way; carries no details.
    void runningApplicationsChanged();
    /// `sight()` changed.
    void sightChanged();
};

} // namespace lullwick
