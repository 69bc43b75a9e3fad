// SPDX-License-Identifier: GPL-3.0-or-later
#include "RunningAppsList.h"

#include "RunningApps.h"
#include "Scheduler.h"
#include "workspace/Workspace.h"

#include <QPointer>

namespace lullwick {

// Fills the list at construction and rebuilds it on three workspace signals. Launches and quits
// rebuild at once, while the general change signal posts the rebuild to the scheduler. All paths
// meet in rebuild(), which compares before it signals, so overlapping reports of one change do not
// notify twice.
RunningAppsList::RunningAppsList(const Workspace& workspace, Scheduler& scheduler, QObject* parent)
    : QObject(parent), workspace_(workspace), apps_(RunningApps::runningAppCandidates(workspace)) {
    Scheduler* tasks = &scheduler;
    connect(&workspace, &Workspace::runningApplicationsChanged, this,
            [weak = QPointer<RunningAppsList>(this), tasks] {
                // The connection ends with this object but a posted task does not, hence the weak
                // pointer checked when it runs.
                tasks->post([weak] {
                    if (weak) {
                        weak->rebuild();
                    }
                });
            });
    connect(&workspace, &Workspace::applicationLaunched, this, [this] { rebuild(); });
    connect(&workspace, &Workspace::applicationTerminated, this, [this] { rebuild(); });
}

RunningAppsList::~RunningAppsList() = default;

void RunningAppsList::rebuild() {
    std::vector<AppRule> apps = RunningApps::runningAppCandidates(workspace_);
    if (apps == apps_) {
        return;
    }
    apps_ = std::move(apps);
    emit appsChanged();
}

} // namespace lullwick
