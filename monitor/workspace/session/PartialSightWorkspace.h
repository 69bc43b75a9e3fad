// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "monitor/workspace/Workspace.h"

#include <memory>

namespace lullwick {

/// A workspace that sees only part of the session, such as the X11 workspace on a Wayland
/// desktop, which sees only the apps running through XWayland. Everything is the inner
/// workspace's; only `sight()` says `limited` while the inner one sees all it can.
class PartialSightWorkspace final : public Workspace {
    Q_OBJECT
public:
    PartialSightWorkspace(std::unique_ptr<Workspace> inner, WorkspaceSight limited,
                          QObject* parent = nullptr);
    ~PartialSightWorkspace() override;

    QList<RunningApplicationPtr> runningApplications() const override;
    std::optional<QString> applicationLocation(const QString& bundleIdentifier) const override;
    QString iconForFile(const QString& path) const override;
    std::optional<QString> ownBundleIdentifier() const override;
    std::optional<quint64> memoryFootprint(qint32 processIdentifier) const override;
    QList<qint32> childProcessIdentifiers(qint32 processIdentifier) const override;
    WorkspaceSight sight() const override;
    void fixSight() override;

    Workspace& inner() const { return *inner_; }

private:
    std::unique_ptr<Workspace> inner_;
    WorkspaceSight limited_;
};

} // namespace lullwick
