// SPDX-License-Identifier: GPL-3.0-or-later
// A close request on Wayland never goes to a window whose X11 client a compositor would kill.
#include "ChildProcess.h"
#include "Wait.h"
#include "monitor/testing/InMemoryToplevelSource.h"
#include "monitor/testing/InMemoryXwaylandClients.h"
#include "monitor/workspace/toplevel/ToplevelWorkspace.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace lullwick;

namespace {

using Request = InMemoryToplevelSource::Request;
using Windows = XwaylandClients::Windows;

// Beyond any kernel's pid_max: the workspace watches no process of that id, but the desktop
// still names it.
constexpr qint32 kPid = 0x7ffffff0;

struct CloseCase {
    const char* name;
    /// What the desktop tells about the window.
    qint32 pid;
    /// What XWayland answers for that process, and for the window's app ID.
    Windows ofProcess;
    Windows ofAppId;
    bool settled;
    bool asked;
};

void PrintTo(const CloseCase& c, std::ostream* os) {
    *os << c.name;
}

class XwaylandCloses : public ::testing::TestWithParam<CloseCase> {
protected:
    void SetUp() override {
        test::ensureCoreApplication();
        ASSERT_TRUE(dir_.isValid());
        catalog_ = std::make_unique<DesktopEntryCatalog>(QStringList{dir_.path()});
        auto source = std::make_unique<InMemoryToplevelSource>();
        source_ = source.get();
        workspace_ = std::make_unique<ToplevelWorkspace>(std::move(source), *catalog_,
                                                         QStringLiteral("app.lullwick.Lullwick"));
    }

    void show(quint64 id, const char* appId, qint32 pid) {
        ToplevelWindow w;
        w.id = id;
        w.appId = QString::fromLatin1(appId);
        w.processIdentifier = pid;
        source_->setWindow(w);
        source_->commit();
    }

    RunningApplicationPtr app(const QString& id) const {
        for (const RunningApplicationPtr& a : workspace_->runningApplications()) {
            if (a->bundleIdentifier() == id) {
                return a;
            }
        }
        return nullptr;
    }

    QList<Request> closes() const {
        QList<Request> result;
        for (const Request& r : source_->requests()) {
            if (r.kind == Request::close) {
                result.append(r);
            }
        }
        return result;
    }

    QTemporaryDir dir_;
    std::unique_ptr<DesktopEntryCatalog> catalog_;
    InMemoryToplevelSource* source_ = nullptr;
    std::unique_ptr<ToplevelWorkspace> workspace_;
};

TEST_P(XwaylandCloses, AWindowIsAskedToCloseOnlyWhereNoClientWouldBeKilled) {
    const CloseCase& c = GetParam();
    auto owned = std::make_unique<InMemoryXwaylandClients>();
    InMemoryXwaylandClients& xwayland = *owned;
    workspace_->setXwaylandClients(std::move(owned));
    show(1, "xterm", c.pid);
    const RunningApplicationPtr xterm = app(QStringLiteral("xterm"));
    ASSERT_TRUE(xterm);

    // What XWayland says is asked at the moment of the close, not when the window appeared.
    if (c.pid > 0) {
        xwayland.setProcess(c.pid, c.ofProcess);
    }
    xwayland.setAppId(QStringLiteral("xterm"), c.ofAppId);
    xwayland.setSettled(c.settled);
    EXPECT_EQ(xterm->terminate(), c.asked);
    const QList<Request> expected =
        c.asked ? QList<Request>{{Request::close, 1}} : QList<Request>();
    EXPECT_EQ(closes(), expected);
    EXPECT_GT(xwayland.lookups(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, XwaylandCloses,
    ::testing::Values(CloseCase{"an X11 client without WM_DELETE_WINDOW is refused", kPid,
                                Windows::lackDelete, Windows::none, true, false},
                      CloseCase{"an X11 client that takes WM_DELETE_WINDOW is asked", kPid,
                                Windows::takeDelete, Windows::none, true, true},
                      CloseCase{"a native Wayland client is asked", kPid, Windows::none,
                                Windows::none, true, true},
                      CloseCase{"a process the answer is not known for yet is refused", kPid,
                                Windows::unknown, Windows::none, true, false},
                      CloseCase{"before XWayland's first reading a process is refused", kPid,
                                Windows::none, Windows::none, false, false},
                      // The process is known: the app ID of another process's window is no reason.
                      CloseCase{"a known process is judged by its own windows", kPid,
                                Windows::takeDelete, Windows::lackDelete, true, true},
                      // Where the desktop names no process, the app ID an XWayland window takes
                      // from its WM_CLASS is all there is.
                      CloseCase{"without a process an app ID without WM_DELETE_WINDOW is refused",
                                -1, Windows::none, Windows::lackDelete, true, false},
                      CloseCase{"without a process an app ID that takes it is asked", -1,
                                Windows::none, Windows::takeDelete, true, true},
                      CloseCase{"without a process and no such app ID it is asked", -1,
                                Windows::none, Windows::none, true, true},
                      CloseCase{"without a process before the first reading it is refused", -1,
                                Windows::none, Windows::none, false, false}),
    [](const ::testing::TestParamInfo<CloseCase>& info) {
        std::string name;
        for (const char* p = info.param.name; *p != '\0'; ++p) {
            if (std::isalnum(static_cast<unsigned char>(*p)) != 0) {
                name += *p;
            } else if (*p == ' ' && p[1] != '\0') {
                name += static_cast<char>(std::toupper(static_cast<unsigned char>(*++p)));
            }
        }
        return name;
    });

using XwaylandClosesOfOneApp = XwaylandCloses;

TEST_F(XwaylandClosesOfOneApp, OnlyTheWindowsOfTheProcessInQuestionAreHeldBack) {
    auto owned = std::make_unique<InMemoryXwaylandClients>();
    InMemoryXwaylandClients& xwayland = *owned;
    workspace_->setXwaylandClients(std::move(owned));
    // Two running processes of one app, two instances: an X11 one and a native one.
    test::ChildProcess x11({"sleep", "60"}, {});
    test::ChildProcess native({"sleep", "60"}, {});
    ASSERT_TRUE(x11.isRunning());
    ASSERT_TRUE(native.isRunning());
    show(1, "org.example.Editor", x11.pid());
    show(2, "org.example.Editor", native.pid());
    xwayland.setProcess(x11.pid(), Windows::lackDelete);
    const auto instance = [&](pid_t pid) -> RunningApplicationPtr {
        for (const RunningApplicationPtr& a : workspace_->runningApplications()) {
            if (a->processIdentifier() == pid) {
                return a;
            }
        }
        return nullptr;
    };
    ASSERT_TRUE(instance(x11.pid()));
    ASSERT_TRUE(instance(native.pid()));
    EXPECT_FALSE(instance(x11.pid())->terminate());
    EXPECT_TRUE(instance(native.pid())->terminate());
    EXPECT_EQ(closes(), (QList<Request>{{Request::close, 2}}));

    // The X11 client took up WM_DELETE_WINDOW since: its next quit is asked.
    xwayland.setProcess(x11.pid(), Windows::takeDelete);
    source_->clearRequests();
    EXPECT_TRUE(instance(x11.pid())->terminate());
    EXPECT_EQ(closes(), (QList<Request>{{Request::close, 1}}));
}

} // namespace
