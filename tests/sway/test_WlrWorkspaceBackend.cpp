// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestSway.h"
#include "Wait.h"
#include "monitor/workspace/catalog/DesktopEntryCatalog.h"
#include "monitor/workspace/choice/WorkspaceFactory.h"
#include "monitor/workspace/session/SessionEnvironment.h"

#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

namespace lullwick {
namespace {

using test::ChildProcess;
using test::TestSway;
using test::waitUntil;

// Starts a real sway with one terminal window, asks the standard factory for a workspace and
// checks what that workspace reports. The parameter rows change what the session says about
// itself, its desktop names and whether sway's IPC socket is given, while the compositor stays the
// same. Rows that expect sight wait for the terminal to be listed and then for a complete sight;
// the others stop at `unsupportedDesktop`.
struct SessionCase {
    const char* name;
    QStringList desktops;
    bool namesIpcSocket;
    /// The workspace sees the terminal; with its process when sway's IPC is used.
    bool sees;
    // Read only when `sees` is true: the listed app must then carry the terminal's pid, or -1 if
    // this is false.
    bool withProcess;
};

class WlrWorkspaceBackend : public ::testing::TestWithParam<SessionCase> {};

TEST_P(WlrWorkspaceBackend, TheStandardFactoryPicksItWhereTheSessionSaysWlroots) {
    const SessionCase& c = GetParam();
    test::ensureCoreApplication();
    TestSway sway;
    ASSERT_TRUE(sway.isUp());
    ChildProcess& foot = sway.launch({"foot", "--app-id", "org.example.Term", "sleep", "600"});
    // Matching on the pid ties the window to this launch. If it does not appear, the test ends
    // here instead of blaming the workspace.
    ASSERT_TRUE(sway.waitForWindow([&](const TestSway::Window& w) { return w.pid == foot.pid(); },
                                   "the terminal"));

    SessionEnvironment session;
    session.waylandDisplay = QString::fromStdString(sway.waylandSocket());
    session.sessionType = QStringLiteral("wayland");
    session.currentDesktops = c.desktops;
    // Sway runs either way; leaving the field unset gives a session that does not mention the
    // socket.
    if (c.namesIpcSocket) {
        session.swaySocket = QString::fromStdString(sway.ipcSocket());
    }
    // The folder is empty, so the terminal has to be recognised by its app id without a desktop
    // entry.
    const QTemporaryDir applications;
    const DesktopEntryCatalog catalog(QStringList{applications.path()});
    const std::unique_ptr<Workspace> workspace = WorkspaceFactory::standard().create(
        {session, catalog, QStringLiteral("app.lullwick.Lullwick")});
    ASSERT_NE(workspace, nullptr);
    if (!c.sees) {
        EXPECT_EQ(workspace->sight(), WorkspaceSight::unsupportedDesktop);
        return;
    }
    EXPECT_TRUE(waitUntil(
        [&] {
            const auto apps = workspace->runningApplications();
            return std::any_of(apps.begin(), apps.end(), [&](const RunningApplicationPtr& app) {
                return app->bundleIdentifier() == QStringLiteral("org.example.Term") &&
                       app->processIdentifier() == (c.withProcess ? foot.pid() : -1);
            });
        },
        "the workspace lists the terminal"));
    EXPECT_EQ(workspace->sight(), WorkspaceSight::complete);
}

// With no desktop name, the socket alone is enough and gives foot's pid; "labwc" and "wlroots"
// without a socket give the window with process -1.
INSTANTIATE_TEST_SUITE_P(
    Sessions, WlrWorkspaceBackend,
    ::testing::Values(SessionCase{"swayWithItsIpc", {"sway"}, true, true, true},
                      SessionCase{"swayWithoutItsIpc", {"sway"}, false, true, false},
                      SessionCase{"labwcByName", {"labwc", "wlroots"}, false, true, false},
                      SessionCase{"unnamedButSwaysIpcSocket", {}, true, true, true},
                      SessionCase{"unknownDesktopWithoutIpc", {"Unknown"}, false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace lullwick
