// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "monitor/workspace/Workspace.h"

#include <memory>

namespace lullwick {

/// A workspace that stands in for the desktop's until that one is ready, so the program can
/// show itself first and read the desktop after. Empty until `attach`, then it answers with
/// the attached workspace and passes on its reports.
class LateWorkspace final : public Workspace {
    Q_OBJECT
public:
    explicit LateWorkspace(std::optional<QString> ownBundleIdentifier, QObject* parent = nullptr);
    ~LateWorkspace() override;

    /// Takes over the desktop's workspace (once; a second call is ignored) and reports its apps
    /// as launched and the list as changed.
    void attach(std::unique_ptr<Workspace> workspace);
    /// The attached workspace; null before.
    Workspace* attached() const { return inner_.get(); }

    QList<RunningApplicationPtr> runningApplications() const override;
    std::optional<QString> applicationLocation(const QString& bundleIdentifier) const override;
    QString iconForFile(const QString& path) const override;
    std::optional<QString> ownBundleIdentifier() const override;
    std::optional<quint64> memoryFootprint(qint32 processIdentifier) const override;
    QList<qint32> childProcessIdentifiers(qint32 processIdentifier) const override;
    WorkspaceSight sight() const override;
    void fixSight() override;

private:
    std::optional<QString> ownBundleIdentifier_;
    std::unique_ptr<Workspace> inner_;
};

} // namespace lullwick
