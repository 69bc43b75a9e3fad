// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TestDesktop.h"
#include "monitor/workspace/catalog/DesktopEntryCatalog.h"
#include "monitor/workspace/x11/X11Workspace.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace lullwick::test {

/// What the workspace reported, per app object.
struct ReportLog {
    std::map<const RunningApplication*, int> launched;
    std::map<const RunningApplication*, int> deactivated;
    std::map<const RunningApplication*, int> terminated;
    int listChanged = 0;
    int connectionLost = 0;
};

/// A private desktop, a catalog over a private applications folder and the workspace under
/// test on a connection of its own.
class WorkspaceTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    virtual TestDesktop::Options desktopOptions() const { return {}; }

    /// Installs an application entry; call before `workspace()`.
    void installDesktopFile(const QString& id, const QString& name,
                            const QString& startupWMClass = {});
    /// The workspace, made on first use.
    X11Workspace& workspace();

    /// Waits until the workspace lists an instance of the program's process and gives it.
    ::testing::AssertionResult waitForAppOf(ChildProcess& program, RunningApplicationPtr* app);
    /// Waits until an instance passes `test`; gives it.
    ::testing::AssertionResult
    waitForApp(const std::function<bool(const RunningApplication&)>& test, const std::string& what,
               RunningApplicationPtr* app);
    /// Starts the fixture and waits until both the window manager and the workspace have it.
    ::testing::AssertionResult launchApp(const std::vector<std::string>& arguments,
                                         RunningApplicationPtr* app,
                                         ChildProcess** program = nullptr,
                                         std::vector<xcb_window_t>* windows = nullptr,
                                         size_t windowCount = 1);
    bool isListed(const RunningApplicationPtr& app);

    std::unique_ptr<TestDesktop> desktop_;
    ReportLog reports_;

private:
    QTemporaryDir applications_;
    std::unique_ptr<DesktopEntryCatalog> catalog_;
    XcbConnection connection_;
    std::unique_ptr<X11Workspace> workspace_;
};

} // namespace lullwick::test
