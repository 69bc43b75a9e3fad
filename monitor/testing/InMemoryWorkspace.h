// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "InMemoryRunningApplication.h"
#include "monitor/workspace/Workspace.h"

#include <QHash>

namespace lullwick {

/// A workspace for tests: the test launches, activates and ends apps, and sets what the
/// process and app-location questions answer. Reports caused by the test's own calls are
/// emitted synchronously, before the call returns, in the order the real workspace sends them;
/// reports caused by an app's answer to a request (a quit it follows, a hide that moves the
/// front) come on a queued call, on the next turn of the event loop, as they do from real apps.
class InMemoryWorkspace : public Workspace {
    Q_OBJECT
public:
    using App = std::shared_ptr<InMemoryRunningApplication>;

    explicit InMemoryWorkspace(QObject* parent = nullptr);

    QList<RunningApplicationPtr> runningApplications() const override;
    std::optional<QString> applicationLocation(const QString& bundleIdentifier) const override;
    QString iconForFile(const QString& path) const override;
    std::optional<QString> ownBundleIdentifier() const override { return ownBundleIdentifier_; }
    std::optional<quint64> memoryFootprint(qint32 processIdentifier) const override;
    QList<qint32> childProcessIdentifiers(qint32 processIdentifier) const override;

    /// Adds the app at the end of the list; reports it launched, then the list changed.
    void launch(const App& app);
    /// Makes and launches an app.
    App launch(std::optional<QString> bundleIdentifier, std::optional<QString> localizedName,
               qint32 processIdentifier, bool regular = true);
    /// Brings the app to front (none: nothing in front) and shows it; the app that was in front
    /// is reported deactivated. Nothing happens for the app already in front or an ended one.
    void activate(const App& app);
    /// The app ends: terminated, out of the list; reported terminated, then the list changed.
    void end(const App& app);
    /// The app ends but only the list change is reported, as when a report was lost.
    void endWithoutReport(const App& app);
    /// The app in front; none when none is.
    App frontApplication() const;
    const QList<App>& applications() const { return applications_; }

    void setApplicationLocation(const QString& bundleIdentifier, std::optional<QString> path);
    void setIconForFile(const QString& path, const QString& icon);
    void setOwnBundleIdentifier(std::optional<QString> identifier);
    /// A process with that figure; none: a process that cannot be read.
    void setMemoryFootprint(qint32 processIdentifier, std::optional<quint64> bytes);
    void setChildren(qint32 processIdentifier, QList<qint32> children);

private:
    friend class InMemoryRunningApplication;

    void remove(const App& app, bool report);
    void reportLater(void (Workspace::*signal)(const RunningApplicationPtr&), const App& app);
    void endLater(const App& app);

    QList<App> applications_;
    QHash<QString, QString> locations_;
    QHash<QString, QString> icons_;
    std::optional<QString> ownBundleIdentifier_;
    QHash<qint32, quint64> memory_;
    QHash<qint32, QList<qint32>> children_;
};

} // namespace lullwick
