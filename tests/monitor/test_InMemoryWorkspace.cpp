// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/testing/InMemoryWorkspace.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace lullwick;

namespace {

// Turns the workspace's signals into short strings in one list, so that a test can compare which
// reports came, and in what order, with a single expectation. Tests clear the list after their
// setup launches when only later reports matter. Reports that the workspace puts off arrive when
// nextTurn delivers the posted events.
class InMemoryWorkspaceTest : public ::testing::Test {
protected:
    // QCoreApplication keeps references to argc and argv for its whole life, hence the statics.
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "test_InMemoryWorkspace";
        static char* argv[] = {name, nullptr};
        static QCoreApplication application(argc, argv);
    }
    /// Runs the calls queued so far, as the next turn of the event loop would.
    static void nextTurn() { QCoreApplication::sendPostedEvents(); }

    /// Every report, in the order it came, as "kind:pid".
    QStringList reports;
    // Declared after the list its signals write to, so it is destroyed before that list.
    InMemoryWorkspace workspace;

    InMemoryWorkspaceTest() {
        // Builds one handler per kind. The inner lambda copies the pointer to the string literal,
        // which stays valid after record itself is gone.
        const auto record = [this](const char* kind) {
            return [this, kind](const RunningApplicationPtr& app) {
                reports << QStringLiteral("%1:%2").arg(kind).arg(app->processIdentifier());
            };
        };
        QObject::connect(&workspace, &Workspace::applicationLaunched, record("launched"));
        QObject::connect(&workspace, &Workspace::applicationDeactivated, record("deactivated"));
        QObject::connect(&workspace, &Workspace::applicationTerminated, record("terminated"));
        QObject::connect(&workspace, &Workspace::runningApplicationsChanged,
                         [this] { reports << QStringLiteral("changed"); });
    }
};

// Each launch reports the app first and the changed list second. Launching an object that is
// already running does neither.
TEST_F(InMemoryWorkspaceTest, LaunchesKeepTheirOrderAndAreReported) {
    const auto a = workspace.launch(QStringLiteral("org.x.A"), QStringLiteral("A"), 10);
    // An app may lack both identifier and name; the last argument makes it a non-regular one.
    const auto b = workspace.launch(std::nullopt, std::nullopt, 11, false);
    workspace.launch(a); // already there
    EXPECT_EQ(reports, (QStringList{"launched:10", "changed", "launched:11", "changed"}));
    EXPECT_EQ(workspace.runningApplications(), (QList<RunningApplicationPtr>{a, b}));
    EXPECT_TRUE(a->isRegular());
    EXPECT_FALSE(b->isRegular());
    EXPECT_EQ(b->bundleIdentifier(), std::nullopt);
    EXPECT_EQ(b->localizedName(), std::nullopt);
}

TEST_F(InMemoryWorkspaceTest, BringingAnAppToFrontDeactivatesThePreviousOne) {
    const auto a = workspace.launch(QStringLiteral("org.x.A"), QStringLiteral("A"), 10);
    const auto b = workspace.launch(QStringLiteral("org.x.B"), QStringLiteral("B"), 11);
    reports.clear();
    // Hidden beforehand, so that the check below proves activation shows an app again.
    b->setHidden(true);

    workspace.activate(a);
    // Neither call reports: the first finds no previous front app to deactivate, the second finds
    // this app already in front.
    workspace.activate(a);
    EXPECT_TRUE(reports.isEmpty());
    workspace.activate(b);
    EXPECT_EQ(reports, QStringList{"deactivated:10"});
    EXPECT_FALSE(a->isActive());
    EXPECT_TRUE(b->isActive());
    EXPECT_FALSE(b->isHidden());
    EXPECT_EQ(workspace.frontApplication(), b);

    // A null app leaves nothing in front, which still deactivates the one that was.
    workspace.activate(nullptr);
    EXPECT_EQ(reports, (QStringList{"deactivated:10", "deactivated:11"}));
    EXPECT_EQ(workspace.frontApplication(), nullptr);
}

TEST_F(InMemoryWorkspaceTest, EndingAnAppKeepsTheObjectUsable) {
    const auto a = workspace.launch(QStringLiteral("org.x.A"), QStringLiteral("A"), 10);
    const auto b = workspace.launch(QStringLiteral("org.x.B"), QStringLiteral("B"), 11);
    workspace.activate(a);
    reports.clear();

    workspace.end(a);
    // Leaves out the termination report only; the change of the running list is still signalled.
    workspace.endWithoutReport(b);
    workspace.end(a);
    // The first two entries come from ending the first app, the last from the unreported end.
    // Ending the first app again adds nothing, and losing the front by ending gives no
    // "deactivated" report.
    EXPECT_EQ(reports, (QStringList{"terminated:10", "changed", "changed"}));
    EXPECT_TRUE(a->isTerminated());
    EXPECT_FALSE(a->isActive());
    EXPECT_TRUE(b->isTerminated());
    EXPECT_TRUE(workspace.runningApplications().isEmpty());
    EXPECT_EQ(a->bundleIdentifier(), QStringLiteral("org.x.A"));

    // An ended app cannot be brought to the front again.
    workspace.activate(a);
    EXPECT_FALSE(a->isActive());
}

TEST_F(InMemoryWorkspaceTest, HideRequestsAreCountedAndFollowedAsSet) {
    const auto a = workspace.launch(QStringLiteral("org.x.A"), QStringLiteral("A"), 10);
    const auto stubborn = workspace.launch(QStringLiteral("org.x.S"), QStringLiteral("S"), 11);
    // Its hide requests are counted, but it stays visible.
    stubborn->setFollowsHide(false);
    workspace.activate(a);
    reports.clear();

    // Hiding the front app also takes the front away from it.
    a->hide();
    stubborn->hide();
    stubborn->hide();
    EXPECT_TRUE(a->isHidden());
    EXPECT_FALSE(a->isActive());
    EXPECT_FALSE(stubborn->isHidden());
    EXPECT_EQ(a->hideRequests(), 1);
    EXPECT_EQ(stubborn->hideRequests(), 2);
    // The front moved because of the app's answer: reported on the next turn.
    EXPECT_TRUE(reports.isEmpty());
    // The deactivation was posted, so it is delivered only here.
    nextTurn();
    EXPECT_EQ(reports, QStringList{"deactivated:10"});
}

// The result of terminate tells whether the request was delivered, not whether the app will quit:
// the app that ignores it also returns true. Undelivered requests are counted all the same.
TEST_F(InMemoryWorkspaceTest, QuitRequestsAreAnsweredAsSet) {
    const auto quits = workspace.launch(QStringLiteral("org.x.Q"), QStringLiteral("Q"), 10);
    const auto ignores = workspace.launch(QStringLiteral("org.x.I"), QStringLiteral("I"), 11);
    const auto refuses = workspace.launch(QStringLiteral("org.x.R"), QStringLiteral("R"), 12);
    quits->setQuitsOnTerminate(true);
    refuses->setTerminateDelivered(false);
    reports.clear();

    EXPECT_TRUE(quits->terminate());
    EXPECT_TRUE(ignores->terminate());
    EXPECT_FALSE(refuses->terminate());
    EXPECT_FALSE(refuses->terminate());
    EXPECT_EQ(quits->terminateRequests(), 1);
    EXPECT_EQ(refuses->terminateRequests(), 2);
    // Nothing ends inside the request.
    EXPECT_FALSE(quits->isTerminated());
    EXPECT_TRUE(reports.isEmpty());

    // Runs the posted quit; until then even the willing app counts as running.
    nextTurn();
    EXPECT_TRUE(quits->isTerminated());
    EXPECT_FALSE(ignores->isTerminated());
    EXPECT_FALSE(refuses->isTerminated());
    EXPECT_EQ(reports, (QStringList{"terminated:10", "changed"}));
    EXPECT_EQ(workspace.runningApplications(), (QList<RunningApplicationPtr>{ignores, refuses}));
}

// The quit is still queued when the app is ended directly. Once it runs, it must find the app
// already terminated and add no second pair of reports.
TEST_F(InMemoryWorkspaceTest, AQuitThatArrivesAfterTheAppWasEndedIsNotReportedTwice) {
    const auto app = workspace.launch(QStringLiteral("org.x.Q"), QStringLiteral("Q"), 10);
    app->setQuitsOnTerminate(true);
    app->terminate();
    workspace.end(app);
    nextTurn();
    EXPECT_EQ(reports, (QStringList{"launched:10", "changed", "terminated:10", "changed"}));
}

// These answers are plain lookups by identifier, path or process id; no app has to be launched for
// them.
TEST_F(InMemoryWorkspaceTest, AnswersLocationsIconsIdentityAndProcesses) {
    workspace.setApplicationLocation("org.x.A", QStringLiteral("/apps/org.x.A.desktop"));
    workspace.setApplicationLocation("org.x.B", QStringLiteral("/apps/org.x.B.desktop"));
    // Setting nullopt takes back the earlier answer, as it does for the memory footprint below.
    workspace.setApplicationLocation("org.x.B", std::nullopt);
    workspace.setIconForFile("/apps/org.x.A.desktop", "accessories-text-editor");
    workspace.setOwnBundleIdentifier(QStringLiteral("app.lullwick.Lullwick"));
    workspace.setMemoryFootprint(10, 4096);
    workspace.setMemoryFootprint(12, 1);
    workspace.setMemoryFootprint(12, std::nullopt);
    workspace.setChildren(10, {11, 12});

    EXPECT_EQ(workspace.applicationLocation("org.x.A"), QStringLiteral("/apps/org.x.A.desktop"));
    EXPECT_EQ(workspace.applicationLocation("org.x.B"), std::nullopt);
    // Identifiers are matched with case: "org.x.a" does not find "org.x.A".
    EXPECT_EQ(workspace.applicationLocation("org.x.a"), std::nullopt);
    EXPECT_EQ(workspace.iconForFile("/apps/org.x.A.desktop"), "accessories-text-editor");
    // An unknown file gives an empty icon name.
    EXPECT_EQ(workspace.iconForFile("/apps/none.desktop"), "");
    EXPECT_EQ(workspace.ownBundleIdentifier(), QStringLiteral("app.lullwick.Lullwick"));
    EXPECT_EQ(workspace.memoryFootprint(10), 4096U);
    EXPECT_EQ(workspace.memoryFootprint(12), std::nullopt);
    EXPECT_EQ(workspace.childProcessIdentifiers(10), (QList<qint32>{11, 12}));
    // Being listed as a child gives a process no children of its own; without a setting the list
    // is empty.
    EXPECT_TRUE(workspace.childProcessIdentifiers(11).isEmpty());
}

} // namespace
