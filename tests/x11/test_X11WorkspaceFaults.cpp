// SPDX-License-Identifier: GPL-3.0-or-later
// Faults a user would meet, each shown through what the workspace tells its users: an app's
// instances and their state, never the workspace's inner records.

#include "WorkspaceTest.h"

#include <QFile>
#include <algorithm>
#include <cstring>
#include <sched.h>
#include <string>
#include <unistd.h>

namespace lullwick::test {
namespace {

class FaultsTest : public WorkspaceTest {
protected:
    void expectNamesOfThisMachineGiveTheProcess();
};

class FaultsWithoutXResTest : public FaultsTest {
protected:
    TestDesktop::Options desktopOptions() const override {
        TestDesktop::Options options;
        options.xResource = false;
        return options;
    }
};

std::string hostName() {
    char buffer[256] = {};
    return gethostname(buffer, sizeof buffer - 1) == 0 ? std::string(buffer) : std::string();
}

/// Asks the window manager to minimise a window, as a pager would.
void iconify(TestDesktop& desktop, xcb_window_t window) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = desktop.atom("WM_CHANGE_STATE");
    message.data.data32[0] = 3; // IconicState
    xcb_send_event(desktop.connection(), 0,
                   xcb_setup_roots_iterator(xcb_get_setup(desktop.connection())).data->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(desktop.connection());
}

xcb_window_t rootOf(TestDesktop& desktop) {
    return xcb_setup_roots_iterator(xcb_get_setup(desktop.connection())).data->root;
}

// An app is hidden only when every one of its windows is: one visible window keeps it shown,
// whichever window that is.
TEST_F(FaultsTest, AnAppWithOneOfTwoWindowsMinimisedIsNotHidden) {
    RunningApplicationPtr app;
    RunningApplicationPtr other;
    std::vector<xcb_window_t> windows;
    std::vector<xcb_window_t> otherWindows;
    ASSERT_TRUE(launchApp({"--app-id", "org.example.TwoWindows", "--windows", "2"}, &app, nullptr,
                          &windows, 2));
    ASSERT_TRUE(launchApp({"--app-id", "org.example.Marker"}, &other, nullptr, &otherWindows));
    ASSERT_EQ(windows.size(), 2U);

    for (const xcb_window_t minimised : {windows.back(), windows.front()}) {
        SCOPED_TRACE(minimised == windows.back() ? "the last window" : "the first window");
        iconify(*desktop_, minimised);
        ASSERT_TRUE(desktop_->waitForState(minimised, "_NET_WM_STATE_HIDDEN"));
        // The marker is minimised after the window above; once the workspace sees the marker
        // hidden it has seen the window too.
        iconify(*desktop_, otherWindows[0]);
        ASSERT_TRUE(waitUntil([&] { return other->isHidden(); }, "the marker to read as hidden"));
        EXPECT_FALSE(app->isHidden());
        // Both shown again for the next round.
        desktop_->activate(minimised);
        desktop_->activate(otherWindows[0]);
        ASSERT_TRUE(waitUntil([&] { return !other->isHidden(); }, "the marker to be shown"));
        ASSERT_TRUE(desktop_->waitForState(minimised, "_NET_WM_STATE_HIDDEN", false));
    }
    iconify(*desktop_, windows[0]);
    iconify(*desktop_, windows[1]);
    EXPECT_TRUE(waitUntil([&] { return app->isHidden(); }, "the app with both windows minimised"));
}

// Focus that sits on no window (the pointer on the desktop, or between two windows) leaves the
// front where it was. The test sets no active window itself rather than hoping the window
// manager passes through none.
TEST_F(FaultsTest, NoActiveWindowKeepsTheFrontApp) {
    RunningApplicationPtr front;
    RunningApplicationPtr marker;
    std::vector<xcb_window_t> markerWindows;
    std::vector<xcb_window_t> frontWindows;
    ASSERT_TRUE(launchApp({"--app-id", "org.example.Marker"}, &marker, nullptr, &markerWindows));
    ASSERT_TRUE(launchApp({"--app-id", "org.example.Front"}, &front, nullptr, &frontWindows));
    desktop_->activate(frontWindows[0]);
    ASSERT_TRUE(waitUntil([&] { return front->isActive(); }, "the app to be in front"));
    const int deactivations = reports_.deactivated[front.get()];

    const xcb_window_t none = XCB_NONE;
    xcb_change_property(desktop_->connection(), XCB_PROP_MODE_REPLACE, rootOf(*desktop_),
                        desktop_->atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 32, 1, &none);
    xcb_flush(desktop_->connection());
    // The marker's state changes after the root's property; seeing it means the workspace read
    // the property too.
    iconify(*desktop_, markerWindows[0]);
    ASSERT_TRUE(waitUntil([&] { return marker->isHidden(); }, "the marker to read as hidden"));
    EXPECT_TRUE(front->isActive());
    EXPECT_EQ(reports_.deactivated[front.get()], deactivations);
}

// WM_CLIENT_MACHINE names this machine in any case, and by its short or its full name.
void FaultsTest::expectNamesOfThisMachineGiveTheProcess() {
    const std::string host = hostName();
    ASSERT_FALSE(host.empty());
    const std::string shortName = host.substr(0, host.find('.'));
    std::string upper = host;
    for (char& c : upper) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    const std::string upperShort = upper.substr(0, upper.find('.'));
    std::vector<std::pair<std::string, std::string>> names = {
        {"the full name", host},
        {"the full name in capitals", upper},
        {"the short name", shortName},
        {"the short name in capitals", upperShort},
    };
    if (shortName == host) {
        // Without a domain of its own, a client may still name one.
        names.emplace_back("the name with a domain", host + ".example.org");
        names.emplace_back("the name in capitals with a domain", upperShort + ".EXAMPLE.ORG");
    }
    int index = 0;
    for (const auto& [label, machine] : names) {
        SCOPED_TRACE(label + ": " + machine);
        const std::string id = "org.example.Here" + std::to_string(index++);
        ChildProcess& program =
            desktop_->launchFixture({"--app-id", id, "--client-machine", machine});
        ASSERT_TRUE(desktop_->waitForClients(program, 1));
        RunningApplicationPtr app;
        ASSERT_TRUE(waitForAppOf(program, &app));
        EXPECT_EQ(app->bundleIdentifier(), QString::fromStdString(id));
    }
}

TEST_F(FaultsTest, AClientOnThisMachineUnderAnyOfItsNamesHasItsProcess) {
    expectNamesOfThisMachineGiveTheProcess();
}

// The same for a machine whose name has a domain, in a name space of this test process's own.
class FaultsOnAHostWithADomainTest : public FaultsWithoutXResTest {
protected:
    void SetUp() override {
        static const char name[] = "lullwick-host.example.test";
        if (::unshare(CLONE_NEWUTS) != 0 || ::sethostname(name, sizeof name - 1) != 0) {
            GTEST_SKIP() << "cannot give this test a host name of its own";
        }
        FaultsWithoutXResTest::SetUp();
    }
    void TearDown() override {
        FaultsWithoutXResTest::TearDown();
        // The name space stays with the process; the tests after this one get the name back.
        ::sethostname(original_.data(), original_.size());
    }

private:
    const std::string original_ = hostName();
};

TEST_F(FaultsOnAHostWithADomainTest, AClientOnThisMachineUnderAnyOfItsNamesHasItsProcess) {
    ASSERT_EQ(hostName(), "lullwick-host.example.test");
    expectNamesOfThisMachineGiveTheProcess();
}

TEST_F(FaultsWithoutXResTest, AClientOnThisMachineUnderAnyOfItsNamesHasItsProcess) {
    ASSERT_FALSE(workspace().hasClientProcessQuery());
    expectNamesOfThisMachineGiveTheProcess();
}

// Windows left by a process that ended belong to no process, also once a new process has
// taken its id and the windows are read again.
TEST_F(FaultsTest, WindowsOfAnEndedClientStayWithoutAProcessWhenItsIdIsReused) {
    RunningApplicationPtr app;
    ChildProcess* program = nullptr;
    std::vector<xcb_window_t> windows;
    ASSERT_TRUE(launchApp({"--app-id", "org.example.Orphan"}, &app, &program, &windows));
    const qint32 endedPid = app->processIdentifier();
    ASSERT_TRUE(program->send("orphan"));
    ASSERT_TRUE(waitUntil([&] { return app->isTerminated(); }, "the first process's termination"));
    RunningApplicationPtr left;
    ASSERT_TRUE(waitForApp(
        [](const RunningApplication& a) {
            return a.bundleIdentifier() == QStringLiteral("org.example.Orphan") &&
                   !a.isTerminated();
        },
        "the windows left behind", &left));
    ASSERT_EQ(left->processIdentifier(), -1);

    ASSERT_TRUE(waitUntil([&] { return !program->isRunning(); }, "the first process to be reaped"));
    // Other processes of a busy machine may take the id first: a few tries.
    ChildProcess* reusing = nullptr;
    for (int attempt = 0; attempt < 20 && reusing == nullptr; ++attempt) {
        QFile lastPid(QStringLiteral("/proc/sys/kernel/ns_last_pid"));
        if (!lastPid.open(QIODevice::WriteOnly) ||
            lastPid.write(QByteArray::number(endedPid - 1)) < 0 || !lastPid.flush()) {
            GTEST_SKIP() << "cannot choose the next process id here";
        }
        lastPid.close();
        ChildProcess& started = desktop_->launchFixture({"--app-id", "org.example.Reuser"});
        if (started.pid() == endedPid) {
            reusing = &started;
        } else {
            started.kill();
        }
    }
    if (reusing == nullptr) {
        GTEST_SKIP() << "other processes kept taking the id first";
    }
    ASSERT_TRUE(desktop_->waitForClients(*reusing, 1));
    RunningApplicationPtr reused;
    ASSERT_TRUE(waitForAppOf(*reusing, &reused));
    ASSERT_EQ(reused->processIdentifier(), endedPid);

    // A window the ended client opens now is still its, not the new process's.
    ASSERT_TRUE(program->send("open"));
    xcb_window_t opened = XCB_NONE;
    ASSERT_TRUE(waitUntil(
        [&] {
            const std::string& out = program->output();
            const std::size_t last = out.rfind("window 0x");
            if (last == std::string::npos || out.find("window 0x") == last) {
                return false;
            }
            opened = static_cast<xcb_window_t>(std::stoul(out.substr(last + 7), nullptr, 16));
            const auto managed = desktop_->clientList();
            return std::find(managed.begin(), managed.end(), opened) != managed.end();
        },
        "the orphan's new window to be managed"));
    // The workspace takes in windows in the order the window manager lists them: once it lists
    // an app started now, it has read the new window as well.
    RunningApplicationPtr marker;
    ASSERT_TRUE(launchApp({"--app-id", "org.example.Marker"}, &marker));
    int orphans = 0;
    for (const RunningApplicationPtr& a : workspace().runningApplications()) {
        orphans += a->bundleIdentifier() == QStringLiteral("org.example.Orphan") ? 1 : 0;
    }
    EXPECT_EQ(orphans, 1) << "the new window makes an instance of its own";
    EXPECT_EQ(left->processIdentifier(), -1);
    EXPECT_FALSE(left->isTerminated());
    for (const RunningApplicationPtr& a : workspace().runningApplications()) {
        if (a->processIdentifier() == endedPid) {
            EXPECT_EQ(a, reused) << "the reused id took the ended client's window";
        }
    }
    EXPECT_FALSE(reused->isTerminated());
}

} // namespace
} // namespace lullwick::test
