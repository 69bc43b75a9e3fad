// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/engine/RunningApps.h"
#include "monitor/engine/RunningAppsList.h"
#include "monitor/testing/InMemoryWorkspace.h"
#include "monitor/testing/VirtualScheduler.h"

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace lullwick {
namespace {

using Action = AppRule::Action;

// Posted work waits in the virtual scheduler until a test calls runPosted(), so a test can look at
// the state both before and after a turn. The clock has to stay declared above the scheduler,
// which is built from it.
class RunningAppsTest : public ::testing::Test {
protected:
    InMemoryWorkspace workspace;
    VirtualClock clock;
    VirtualScheduler scheduler{clock};
};

TEST_F(RunningAppsTest, CandidatesAreTheRunningRegularAppsOncePerIdSortedByName) {
    // Nine launches leave four candidates. The app's own id, the app without an id, the one that
    // is not regular and the one that has ended drop out, and the second org.x.Term adds no second
    // rule: the first copy's name stands.
    workspace.setOwnBundleIdentifier(QStringLiteral("app.lullwick.Lullwick"));
    workspace.launch(QStringLiteral("org.x.Zed"), QStringLiteral("zed"), 1);
    workspace.launch(QStringLiteral("app.lullwick.Lullwick"), QStringLiteral("Lullwick"), 2);
    workspace.launch(QStringLiteral("org.x.Term"), QStringLiteral("Term 10"), 3);
    workspace.launch(QStringLiteral("org.x.Term"), QStringLiteral("Second copy"), 4);
    // A missing name and, below, an empty one both fall back to the id, which then also decides
    // the place in the sorted list.
    workspace.launch(QStringLiteral("org.x.Nameless"), std::nullopt, 5);
    workspace.launch(QStringLiteral("org.x.Blank"), QString(), 9);
    workspace.launch(std::nullopt, QStringLiteral("No ID"), 6);
    workspace.launch(QStringLiteral("org.x.Panel"), QStringLiteral("Panel"), 7, false);
    workspace.launch(QStringLiteral("org.x.Ended"), QStringLiteral("Ended"), 8)
        ->setTerminated(true);

    // Case does not count in the order. By plain character codes "Term 10" would come before
    // "org.x.Blank"; here o, t and z follow each other.
    EXPECT_EQ(RunningApps::runningAppCandidates(workspace),
              (std::vector<AppRule>{AppRule("org.x.Blank", "org.x.Blank", Action::hide, 5),
                                    AppRule("org.x.Nameless", "org.x.Nameless", Action::hide, 5),
                                    AppRule("org.x.Term", "Term 10", Action::hide, 5),
                                    AppRule("org.x.Zed", "zed", Action::hide, 5)}));
}

TEST_F(RunningAppsTest, TheListFollowsLaunchesEndsAndListChangesAndReportsOnlyChanges) {
    auto first = workspace.launch(QStringLiteral("org.x.A"), QStringLiteral("A"), 1);
    RunningAppsList list(workspace, scheduler);
    QSignalSpy changed(&list, &RunningAppsList::appsChanged);
    // The app that ran before the list was built is there at once, with no posted work run.
    ASSERT_EQ(list.apps().size(), 1U);

    // A turn's launch reports (a desktop read at start sends thousands) make one build, once
    // the turn is over, and one change report.
    workspace.launch(QStringLiteral("org.x.B"), QStringLiteral("B"), 2);
    workspace.launch(QStringLiteral("org.x.C"), QStringLiteral("C"), 3);
    // The two launches have only been noted so far; the list is built again when the posted work
    // runs.
    EXPECT_EQ(list.apps().size(), 1U);
    scheduler.runPosted();
    EXPECT_EQ(list.apps().size(), 3U);
    EXPECT_EQ(changed.count(), 1);
    scheduler.runPosted();
    // A turn in which nothing changed gives no further report.
    EXPECT_EQ(changed.count(), 1);

    // This app ends without a report of its own end, so the list has to find out by looking at the
    // running apps again on the next turn.
    workspace.endWithoutReport(first);
    EXPECT_EQ(list.apps().size(), 3U);
    scheduler.runPosted();
    EXPECT_EQ(list.apps(), (std::vector<AppRule>{AppRule("org.x.B", "B", Action::hide, 5),
                                                 AppRule("org.x.C", "C", Action::hide, 5)}));
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(RunningAppsTest, InstalledMeansADesktopFileAndNeverForAWildcard) {
    workspace.setApplicationLocation(QStringLiteral("org.x.A"),
                                     QStringLiteral("/usr/share/applications/org.x.A.desktop"));
    EXPECT_TRUE(RunningApps::isInstalled(AppRule("org.x.A", "A", Action::never, 5), workspace));
    EXPECT_FALSE(RunningApps::isInstalled(AppRule("org.x.B", "B", Action::never, 5), workspace));
    // The pattern itself is given a desktop file here, so a plain lookup would succeed. The answer
    // is false because the rule is a wildcard.
    workspace.setApplicationLocation(QStringLiteral("org.x.*"), QStringLiteral("/x.desktop"));
    EXPECT_FALSE(RunningApps::isInstalled(AppRule("org.x.*", "X", Action::never, 5), workspace));
}

TEST_F(RunningAppsTest, TheIconIsTheDesktopFilesElseTheGenericOne) {
    const QString path = QStringLiteral("/usr/share/applications/org.x.A.desktop");
    workspace.setApplicationLocation(QStringLiteral("org.x.A"), path);
    workspace.setIconForFile(path, QStringLiteral("accessories-text-editor"));
    // This app has a desktop file but no icon set for it, while org.x.Missing has no file at all.
    // Both must end at the generic icon.
    workspace.setApplicationLocation(QStringLiteral("org.x.NoIcon"), QStringLiteral("/n.desktop"));
    EXPECT_EQ(RunningApps::appIcon("org.x.A", workspace),
              QStringLiteral("accessories-text-editor"));
    EXPECT_EQ(RunningApps::appIcon("org.x.NoIcon", workspace), RunningApps::genericAppIcon);
    // The name is written out here, so changing the constant's value makes this check fail too.
    EXPECT_EQ(RunningApps::appIcon("org.x.Missing", workspace), QStringLiteral("app"));
}

} // namespace
} // namespace lullwick
