// SPDX-License-Identifier: GPL-3.0-or-later
#include "WorkspaceTest.h"

#include <QFile>

namespace lullwick::test {

// Each test gets a private desktop from SetUp and, on the first call of workspace(), a catalog, a
// separate X connection and the workspace under test, whose signals are counted in reports_.
// Desktop files have to be installed before that first call, because the catalog is built there.
// launchApp takes a program through both stages: the desktop waits for its windows to be managed,
// then the workspace is polled until it lists the pid. The wait helpers and isListed go through
// workspace(), so each of them may be what creates it.
void WorkspaceTest::SetUp() {
    desktop_ = std::make_unique<TestDesktop>(desktopOptions());
    ASSERT_TRUE(desktop_->isUp());
    ASSERT_TRUE(applications_.isValid());
}

// The workspace was given the raw connection pointer, so it goes before the connection, and the
// connection goes before the desktop that runs the server.
void WorkspaceTest::TearDown() {
    workspace_.reset();
    connection_.reset();
    desktop_.reset();
}

void WorkspaceTest::installDesktopFile(const QString& id, const QString& name,
                                       const QString& startupWMClass) {
    // The id serves as both file name and icon: "editor" gives editor.desktop with Icon=editor.
    QFile file(applications_.filePath(id + QStringLiteral(".desktop")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QByteArray text = "[Desktop Entry]\nType=Application\nName=" + name.toUtf8() +
                      "\nExec=true\nIcon=" + id.toUtf8() + "\n";
    // Without a class the key is left out altogether rather than written with an empty value.
    if (!startupWMClass.isEmpty()) {
        text += "StartupWMClass=" + startupWMClass.toUtf8() + "\n";
    }
    file.write(text);
}

X11Workspace& WorkspaceTest::workspace() {
    if (workspace_ == nullptr) {
        catalog_ = std::make_unique<DesktopEntryCatalog>(QStringList{applications_.path()});
        connection_ = desktop_->connect();
        workspace_ = std::make_unique<X11Workspace>(connection_.get(), 0, *catalog_,
                                                    QStringLiteral("app.lullwick.Lullwick"));
        // As the context object, w ends these connections with the workspace. The counters are
        // keyed by plain address and do not keep an app alive.
        auto* w = workspace_.get();
        QObject::connect(
            w, &Workspace::applicationLaunched, w,
            [this](const RunningApplicationPtr& app) { ++reports_.launched[app.get()]; });
        QObject::connect(
            w, &Workspace::applicationDeactivated, w,
            [this](const RunningApplicationPtr& app) { ++reports_.deactivated[app.get()]; });
        QObject::connect(
            w, &Workspace::applicationTerminated, w,
            [this](const RunningApplicationPtr& app) { ++reports_.terminated[app.get()]; });
        QObject::connect(w, &Workspace::runningApplicationsChanged, w,
                         [this] { ++reports_.listChanged; });
        QObject::connect(w, &X11Workspace::connectionLost, w,
                         [this] { ++reports_.connectionLost; });
    }
    return *workspace_;
}

::testing::AssertionResult
WorkspaceTest::waitForApp(const std::function<bool(const RunningApplication&)>& test,
                          const std::string& what, RunningApplicationPtr* app) {
    RunningApplicationPtr found;
    auto result = waitUntil(
        [&] {
            for (const auto& candidate : workspace().runningApplications()) {
                if (test(*candidate)) {
                    found = candidate;
                    return true;
                }
            }
            return false;
        },
        "the workspace to list " + what, kDefaultDeadline,
        [&] { return std::to_string(workspace().runningApplications().size()) + " listed"; });
    // On a timeout found is still null, so the caller's pointer is cleared rather than left at an
    // earlier app.
    if (app != nullptr) {
        *app = found;
    }
    return result;
}

::testing::AssertionResult WorkspaceTest::waitForAppOf(ChildProcess& program,
                                                       RunningApplicationPtr* app) {
    const pid_t pid = program.pid();
    return waitForApp([pid](const RunningApplication& a) { return a.processIdentifier() == pid; },
                      "an instance of " + program.name() + " (pid " + std::to_string(pid) + ")",
                      app);
}

::testing::AssertionResult WorkspaceTest::launchApp(const std::vector<std::string>& arguments,
                                                    RunningApplicationPtr* app,
                                                    ChildProcess** program,
                                                    std::vector<xcb_window_t>* windows,
                                                    size_t windowCount) {
    ChildProcess& started = desktop_->launchFixture(arguments);
    if (program != nullptr) {
        *program = &started;
    }
    // A failure here returns before app is written, and its message names the window manager's
    // stage, not the workspace's.
    if (auto managed = desktop_->waitForClients(started, windowCount, windows); !managed) {
        return managed;
    }
    // If this is the first use, the workspace starts with the program's windows already present.
    // Call workspace() before launchApp to test how it notices new ones.
    workspace();
    return waitForAppOf(started, app);
}

// Looks for this very object, so another instance with the same pid does not count.
bool WorkspaceTest::isListed(const RunningApplicationPtr& app) {
    return workspace().runningApplications().contains(app);
}

} // namespace lullwick::test
