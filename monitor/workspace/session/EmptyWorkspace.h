// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "monitor/workspace/Workspace.h"
#include "monitor/workspace/catalog/DesktopEntryCatalog.h"

namespace lullwick {

/// The workspace of a session whose apps cannot be seen: it lists no app, so nothing is ever
/// tidied, and tells why through `sight()`. Installed apps are still found in the catalog, so
/// the rules keep their names and icons.
class EmptyWorkspace final : public Workspace {
    Q_OBJECT
public:
    /// The catalog must outlive the workspace.
    EmptyWorkspace(WorkspaceSight sight, const DesktopEntryCatalog& catalog,
                   std::optional<QString> ownBundleIdentifier, QObject* parent = nullptr);

    QList<RunningApplicationPtr> runningApplications() const override { return {}; }
    std::optional<QString> applicationLocation(const QString& bundleIdentifier) const override;
    QString iconForFile(const QString& path) const override;
    std::optional<QString> ownBundleIdentifier() const override { return ownBundleIdentifier_; }
    std::optional<quint64> memoryFootprint(qint32) const override { return std::nullopt; }
    QList<qint32> childProcessIdentifiers(qint32) const override { return {}; }
    WorkspaceSight sight() const override { return sight_; }

private:
    WorkspaceSight sight_;
    const DesktopEntryCatalog& catalog_;
    std::optional<QString> ownBundleIdentifier_;
};

} // namespace lullwick
