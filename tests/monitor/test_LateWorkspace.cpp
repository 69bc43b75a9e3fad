// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/testing/InMemoryWorkspace.h"
#include "monitor/workspace/session/LateWorkspace.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <memory>

using namespace lullwick;

namespace {

// Each test starts with an unattached LateWorkspace whose signals are already recorded, so
// replayed and live reports can be compared as plain strings.
class LateWorkspaceTest : public ::testing::Test {
protected:
    // The statics outlive the call because QCoreApplication keeps references to argc and argv. The
    // application itself is created once for the suite and lasts until the process ends.
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "test_LateWorkspace";
        static char* argv[] = {name, nullptr};
        static QCoreApplication application(argc, argv);
    }

    /// Every report of the stand-in, in the order it came, as "kind:pid".
    QStringList reports;
    // Declared after `reports` so that it is destroyed first; the slots below write into that
    // list.
    LateWorkspace late{QStringLiteral("app.lullwick.Lullwick")};

    LateWorkspaceTest() {
        // A factory: the outer call fixes the kind, and the lambda it returns is the slot. Keeping
        // the bare pointer is fine because the kinds passed in are string literals.
        const auto record = [this](const char* kind) {
            return [this, kind](const RunningApplicationPtr& app) {
                reports << QStringLiteral("%1:%2").arg(kind).arg(app->processIdentifier());
            };
        };
        QObject::connect(&late, &Workspace::applicationLaunched, record("launched"));
        QObject::connect(&late, &Workspace::applicationDeactivated, record("deactivated"));
        QObject::connect(&late, &Workspace::applicationTerminated, record("terminated"));
        QObject::connect(&late, &Workspace::runningApplicationsChanged,
                         [this] { reports << QStringLiteral("changed"); });
    }
};

TEST_F(LateWorkspaceTest, IsEmptyUntilAttachedThenReportsWhatWasAlreadyRunning) {
    EXPECT_TRUE(late.runningApplications().isEmpty());
    EXPECT_EQ(late.ownBundleIdentifier(), QStringLiteral("app.lullwick.Lullwick"));
    EXPECT_FALSE(late.applicationLocation(QStringLiteral("xterm")));

    auto desktop = std::make_unique<InMemoryWorkspace>();
    desktop->launch(QStringLiteral("xterm"), QStringLiteral("XTerm"), 101);
    desktop->launch(QStringLiteral("firefox-esr"), QStringLiteral("Firefox"), 102);
    desktop->setApplicationLocation(QStringLiteral("xterm"), QStringLiteral("/a/xterm.desktop"));
    // Taken before the move, which leaves `desktop` null; the test drives the attached desktop
    // through this reference.
    InMemoryWorkspace& inner = *desktop;
    late.attach(std::move(desktop));

    // Launches made before attaching are replayed one by one in launch order, then a single
    // "changed" covers both.
    EXPECT_EQ(reports, (QStringList{"launched:101", "launched:102", "changed"}));
    ASSERT_EQ(late.runningApplications().size(), 2);
    EXPECT_EQ(late.runningApplications().front(), inner.runningApplications().front());
    EXPECT_EQ(late.applicationLocation(QStringLiteral("xterm")),
              QStringLiteral("/a/xterm.desktop"));

    // From now on the desktop's own reports come through.
    reports.clear();
    auto app = inner.launch(QStringLiteral("org.gnome.gedit"), QStringLiteral("Text Editor"), 103);
    inner.end(app);
    // No event loop runs here, so anything posted has to be delivered by hand before the reports
    // are checked.
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(reports.contains("launched:103"));
    EXPECT_TRUE(reports.contains("terminated:103"));
    EXPECT_TRUE(reports.contains("changed"));
}

TEST_F(LateWorkspaceTest, ASecondDesktopIsIgnored) {
    late.attach(std::make_unique<InMemoryWorkspace>());
    Workspace* first = late.attached();
    auto second = std::make_unique<InMemoryWorkspace>();
    // The running app makes a wrong swap visible: had the second desktop been taken, the list
    // below would hold one entry.
    second->launch(QStringLiteral("xterm"), QStringLiteral("XTerm"), 101);
    late.attach(std::move(second));
    EXPECT_EQ(late.attached(), first);
    EXPECT_TRUE(late.runningApplications().isEmpty());
}

} // namespace
