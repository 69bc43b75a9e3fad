// SPDX-License-Identifier: GPL-3.0-or-later
#include "PrivateSessionBus.h"
#include "StatusNotifierHost.h"

#include <QSignalSpy>
#include <Wait.h>
#include <gtest/gtest.h>
#include <ui/app/TrayHostWatcher.h>

namespace lullwick::test {
namespace {

// Checks when TrayHostWatcher reports a tray: with a watcher that has a host, with a host that
// registers late, after the wait has run out, and with an X11 tray found by a callback. The fake
// panel and the watcher under test have separate connections to one private bus, so they talk
// through the daemon as two programs would. SetUp() opens both before a test body runs.
class TrayHostWatcherTest : public ::testing::Test {
protected:
    PrivateSessionBus bus;
    // QDBusConnection has no default constructor; an empty name gives an unconnected placeholder
    // until SetUp() assigns the real one.
    QDBusConnection panel{QString()};
    QDBusConnection app{QString()};

    void SetUp() override {
        ASSERT_TRUE(bus.isUp());
        panel = bus.connect(QStringLiteral("panel"));
        app = bus.connect(QStringLiteral("app"));
        ASSERT_TRUE(panel.isConnected());
        ASSERT_TRUE(app.isConnected());
    }
};

TEST_F(TrayHostWatcherTest, AWatcherWithAHostIsATray) {
    StatusNotifierHost host(panel);
    ASSERT_TRUE(host.start());
    // The wait of 60 s is far longer than the test should take, so running out of time plays no
    // part here.
    TrayHostWatcher watcher(app, {}, 60s);
    QSignalSpy appeared(&watcher, &TrayHostWatcher::hostAppeared);
    watcher.start();
    EXPECT_TRUE(appeared.isEmpty()) << "answered before start() returned";
    ASSERT_TRUE(waitUntil([&] { return appeared.count() == 1; }, "the host to be found"));
    EXPECT_TRUE(watcher.hasHost());
}

// Qt would settle on "no tray" for good if asked while the watcher has no host yet.
TEST_F(TrayHostWatcherTest, AWatcherCountsOnlyOnceAHostRegisters) {
    StatusNotifierHost host(panel);
    ASSERT_TRUE(host.start(false));
    TrayHostWatcher watcher(app, {}, 60s);
    QSignalSpy appeared(&watcher, &TrayHostWatcher::hostAppeared);
    watcher.start();
    // An empty spy proves nothing until the property has been read. Once the question has been
    // counted, processEvents() gives the answer a chance to arrive before the check.
    ASSERT_TRUE(waitUntil([&] { return host.hostQuestions() >= 1; }, "the watcher to be asked"));
    processEvents();
    EXPECT_TRUE(appeared.isEmpty()) << "a watcher without a host counted as a tray";
    ASSERT_TRUE(host.registerHost());
    ASSERT_TRUE(waitUntil([&] { return appeared.count() == 1; }, "the late host to be found"));
}

TEST_F(TrayHostWatcherTest, NoTrayInTimeIsSaidOnceAndALateWatcherStillCounts) {
    TrayHostWatcher watcher(app, {}, 200ms);
    QSignalSpy appeared(&watcher, &TrayHostWatcher::hostAppeared);
    QSignalSpy missing(&watcher, &TrayHostWatcher::noHostInTime);
    watcher.start();
    ASSERT_TRUE(waitUntil([&] { return missing.count() == 1; }, "the wait to run out"));
    EXPECT_TRUE(appeared.isEmpty());
    // The host is created after the notice, so the 200 ms ran out on a bus with no watcher at all.
    StatusNotifierHost host(panel);
    ASSERT_TRUE(host.start());
    ASSERT_TRUE(waitUntil([&] { return appeared.count() == 1; }, "the late watcher to count"));
    // Finding the late watcher must not bring a second notice.
    EXPECT_EQ(missing.count(), 1);
}

TEST_F(TrayHostWatcherTest, AnX11TrayThatStartsLaterIsFound) {
    // The callback holds references to both variables, so they are declared before the watcher and
    // outlive it.
    int asked = 0;
    bool trayRuns = false;
    TrayHostWatcher watcher(
        app,
        [&] {
            ++asked;
            return trayRuns;
        },
        60s);
    QSignalSpy appeared(&watcher, &TrayHostWatcher::hostAppeared);
    watcher.start();
    // Two calls that both return false show that the tray is looked for repeatedly, not just once
    // at the start. Setting trayRuns then lets a later call succeed.
    ASSERT_TRUE(waitUntil([&] { return asked >= 2; }, "the X11 tray to be looked for"));
    EXPECT_TRUE(appeared.isEmpty());
    trayRuns = true;
    ASSERT_TRUE(waitUntil([&] { return appeared.count() == 1; }, "the X11 tray to be found"));
}

} // namespace
} // namespace lullwick::test
