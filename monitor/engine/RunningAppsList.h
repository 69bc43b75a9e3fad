// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
// moc cannot parse the C++20 library headers the core pulls in, and needs none of them.
#ifndef Q_MOC_RUN
#include "core/AppRule.h"
#endif

#include <vector>

namespace lullwick {

class Scheduler;
class Workspace;

/// The running regular apps as candidate rules, kept current while a screen shows them.
/// Observers hear of `apps` only when the list changed.
class RunningAppsList : public QObject {
    Q_OBJECT
public:
    /// Fills the list and follows the workspace's reports. `workspace` and `scheduler` must
    /// outlive the list.
    RunningAppsList(const Workspace& workspace, Scheduler& scheduler, QObject* parent = nullptr);
    ~RunningAppsList() override;

    const std::vector<AppRule>& apps() const { return apps_; }

    /// Builds the list afresh.
    void rebuild();

signals:
    void appsChanged();

private:
    void rebuildSoon();

    const Workspace& workspace_;
    Scheduler& scheduler_;
    std::vector<AppRule> apps_;
    bool rebuildPosted_ = false;
};

} // namespace lullwick
