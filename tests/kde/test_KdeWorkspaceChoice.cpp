// SPDX-License-Identifier: GPL-3.0-or-later
#include "KwinDesktop.h"
#include "Wait.h"
#include "monitor/workspace/catalog/DesktopEntryCatalog.h"
#include "monitor/workspace/choice/WorkspaceFactory.h"

#include <gtest/gtest.h>
#include <memory>

namespace lullwick {
namespace {

using test::ChildProcess;
using test::KwinDesktop;
using test::waitUntil;

// A Plasma Wayland session as the environment describes it, on the given display.
SessionEnvironment plasma(const QString& display) {
    // The second field stays empty, so the session has no X display to fall back on.
    return SessionEnvironment{display, {}, QStringLiteral("wayland"), {QStringLiteral("KDE")}};
}

// Apps that are not regular do not count, even under the right ID. An empty list gives false, so
// this can be polled before the workspace has heard of its first client.
bool lists(const Workspace& workspace, const QString& id) {
    for (const RunningApplicationPtr& app : workspace.runningApplications()) {
        if (app->isRegular() && app->bundleIdentifier() == id) {
            return true;
        }
    }
    return false;
}

TEST(KdeWorkspaceChoice, OnPlasmaTheStandardChoiceFollowsKwinsList) {
    test::ensureCoreApplication();
    KwinDesktop kwin;
    ASSERT_TRUE(kwin.isUp());
    kwin.compositor().launchClient({"--app-id", "org.example.Chosen"});
    // The braces matter: QStringList() here would turn the line into a function declaration. With
    // no folders to read, the catalog has no entry for the client, so the expected ID has to come
    // from the client itself.
    const DesktopEntryCatalog catalog(QStringList{});
    const SessionEnvironment session = plasma(kwin.display());
    // Declared after the compositor, session and catalog, so it is destroyed before them.
    const std::unique_ptr<Workspace> workspace =
        WorkspaceFactory::standard().create({session, catalog, std::nullopt});
    ASSERT_NE(workspace, nullptr);
    EXPECT_TRUE(waitUntil([&] { return lists(*workspace, QStringLiteral("org.example.Chosen")); },
                          "the chosen workspace lists the client"));
    EXPECT_EQ(workspace->sight(), WorkspaceSight::complete);
}

TEST(KdeWorkspaceChoice, AKwinThatDoesNotPermitLullwickIsStillChosenAndSaysSo) {
    test::ensureCoreApplication();
    KwinDesktop::Options options;
    options.permissionChecks = true;
    KwinDesktop kwin(options);
    ASSERT_TRUE(kwin.isUp());
    const DesktopEntryCatalog catalog(QStringList{});
    const SessionEnvironment session = plasma(kwin.display());
    const std::unique_ptr<Workspace> workspace =
        WorkspaceFactory::standard().create({session, catalog, std::nullopt});
    ASSERT_NE(workspace, nullptr);
    // Waiting for this state gives the next check its meaning: a list read earlier could be empty
    // only because nothing had been reported yet.
    EXPECT_TRUE(waitUntil([&] { return workspace->sight() == WorkspaceSight::notPermitted; },
                          "the workspace says KWin does not permit it"));
    EXPECT_TRUE(workspace->runningApplications().isEmpty());
}

TEST(KdeWorkspaceChoice, AnUnreachableDisplayLeavesTheChoiceToTheOthers) {
    test::ensureCoreApplication();
    const DesktopEntryCatalog catalog(QStringList{});
    const SessionEnvironment session = plasma(QStringLiteral("/nonexistent/wayland-0"));
    const std::unique_ptr<Workspace> workspace =
        WorkspaceFactory::standard().create({session, catalog, std::nullopt});
    // Even with nothing to connect to, the result is a workspace and not null. Its sight is read
    // without a wait, so it must be settled by the time create returns.
    ASSERT_NE(workspace, nullptr);
    // No X display either: a workspace that sees nothing and says why.
    EXPECT_EQ(workspace->sight(), WorkspaceSight::unsupportedDesktop);
}

} // namespace
} // namespace lullwick
