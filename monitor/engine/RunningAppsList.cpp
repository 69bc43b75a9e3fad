// SPDX-License-Identifier: GPL-3.0-or-later
#include "RunningAppsList.h"

#include "RunningApps.h"
#include "monitor/time/Scheduler.h"
#include "monitor/workspace/Workspace.h"

#include <QPointer>

namespace lullwick {

RunningAppsList::RunningAppsList(const Workspace& workspace, Scheduler& scheduler, QObject* parent)
    : QObject(parent), workspace_(workspace), scheduler_(scheduler),
      apps_(RunningApps::runningAppCandidates(workspace)) {
    // A desktop read at start reports each of its apps in turn; sorting the whole list for
    // each would take seconds with thousands, so one build follows all of a turn's reports.
    connect(&workspace, &Workspace::runningApplicationsChanged, this,
            &RunningAppsList::rebuildSoon);
    connect(&workspace, &Workspace::applicationLaunched, this, &RunningAppsList::rebuildSoon);
    connect(&workspace, &Workspace::applicationTerminated, this, &RunningAppsList::rebuildSoon);
}

RunningAppsList::~RunningAppsList() = default;

void RunningAppsList::rebuildSoon() {
    if (rebuildPosted_) {
        return;
    }
    rebuildPosted_ = true;
    scheduler_.post([weak = QPointer<RunningAppsList>(this)] {
        if (weak) {
            weak->rebuildPosted_ = false;
            weak->rebuild();
        }
    });
}

void RunningAppsList::rebuild() {
    std::vector<AppRule> apps = RunningApps::runningAppCandidates(workspace_);
    if (apps == apps_) {
        return;
    }
    apps_ = std::move(apps);
    emit appsChanged();
}

} // namespace lullwick
