// SPDX-License-Identifier: GPL-3.0-or-later
// GnomeShellToplevelSource against a real headless GNOME Shell with Lullwick's extension: the
// window list it keeps, the requests it sends, and what it says when the extension is off,
// missing, or the shell went away.
#include "ChildProcess.h"
#include "ShellExtensionBus.h"
#include "Wait.h"
#include "monitor/workspace/gnome/GnomeShellToplevelSource.h"

#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <algorithm>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace lullwick::test {
namespace {

using namespace std::chrono_literals;

// Limit for the waits that depend on the shell or on a program's window. Waits that leave it out
// take waitUntil's own default.
constexpr auto kShellDeadline = 20s;

// The same folder is given to the source to search and used by the test that installs the
// extension. XDG_DATA_HOME must be set: without it the path would be relative to the working
// directory.
QString userExtensions() {
    return QDir(qEnvironmentVariable("XDG_DATA_HOME"))
        .filePath(QStringLiteral("gnome-shell/extensions"));
}

// Takes the first window with this process id, so it identifies a window only while each program
// has one. The answer is a copy and stays valid when the source's list changes; no match gives
// nullopt.
std::optional<ToplevelWindow> windowOf(const QList<ToplevelWindow>& windows, qint32 pid) {
    const auto found = std::find_if(windows.begin(), windows.end(), [pid](const ToplevelWindow& w) {
        return w.processIdentifier == pid;
    });
    return found == windows.end() ? std::nullopt : std::optional<ToplevelWindow>(*found);
}

// For failure messages. The switch has no default, so a compiler that warns about unhandled
// enumerators points here when a sight is added.
const char* sightName(WorkspaceSight sight) {
    switch (sight) {
    case WorkspaceSight::complete:
        return "complete";
    case WorkspaceSight::olderAppsOnly:
        return "olderAppsOnly";
    case WorkspaceSight::unsupportedDesktop:
        return "unsupportedDesktop";
    case WorkspaceSight::notPermitted:
        return "notPermitted";
    case WorkspaceSight::extensionMissing:
        return "extensionMissing";
    case WorkspaceSight::extensionDisabled:
        return "extensionDisabled";
    case WorkspaceSight::extensionOutOfDate:
        return "extensionOutOfDate";
    case WorkspaceSight::extensionFailed:
        return "extensionFailed";
    case WorkspaceSight::lost:
        return "lost";
    }
    return "?";
}

// Each test calls makeSource itself instead of getting a source from SetUp, because whether a
// program starts before or after the source is part of what is tested. The wait helpers
// dereference the source, so makeSource has to come first.
class GnomeShellSource : public ::testing::Test {
protected:
    void SetUp() override { ensureCoreApplication(); }

    void makeSource() {
        source = std::make_unique<GnomeShellToplevelSource>(QDBusConnection::sessionBus(),
                                                            QStringList{userExtensions()});
    }

    ::testing::AssertionResult waitForSight(WorkspaceSight sight) {
        // The sight is read afresh at each poll, and the last lambda adds the sight actually
        // reached to the failure message.
        return waitUntil([&] { return source->sight() == sight; },
                         std::string("the source's sight becomes ") + sightName(sight),
                         kShellDeadline,
                         [&] { return std::string("it is ") + sightName(source->sight()); });
    }

    ChildProcess& startMousepad() {
        // With --disable-server each mousepad stays a process of its own instead of handing over
        // to one already running. The tests tell windows apart by process id and depend on that.
        programs.push_back(
            std::make_unique<ChildProcess>(std::vector<std::string>{"mousepad", "--disable-server"},
                                           std::vector<std::string>{"GDK_BACKEND=wayland"}));
        // The reference outlives later calls: when the vector grows it moves the unique_ptrs, not
        // the ChildProcess objects they own.
        return *programs.back();
    }

    // Waits until the source lists a window of `program` and answers it.
    ToplevelWindow waitForWindow(ChildProcess& program) {
        std::optional<ToplevelWindow> window;
        // EXPECT and not ASSERT, since ASSERT returns without a value and cannot be used in a
        // function that returns one.
        EXPECT_TRUE(waitUntil(
            [&] {
                window = windowOf(source->windows(), program.pid());
                return window.has_value();
            },
            "the source lists the window of " + program.name(), kShellDeadline,
            [&] {
                // Puts the extension's list beside the source's, so a timeout shows whether the
                // window never reached the extension or was lost between it and the source.
                std::string text = program.isRunning() ? "it runs; " : "it ended; ";
                text += "the extension lists";
                for (const ShellWindow& w : listWindows()) {
                    text += " " + std::to_string(w.pid) + ":" + w.appId.toStdString();
                }
                text += "; the source lists";
                for (const ToplevelWindow& w : source->windows()) {
                    text += " " + std::to_string(w.processIdentifier) + ":" + w.appId.toStdString();
                }
                return text;
            }));
        // After a timeout the test is already marked as failed, and the caller goes on with a
        // default window.
        return window.value_or(ToplevelWindow{});
    }

    std::unique_ptr<GnomeShellToplevelSource> source;
    std::vector<std::unique_ptr<ChildProcess>> programs;
};

TEST_F(GnomeShellSource, KeepsTheWindowListAndSendsTheRequests) {
    ChildProcess& before = startMousepad();
    // Started before the source: in its first list.
    ASSERT_TRUE(waitUntil(
        [&] {
            // Asks the extension directly, as there is no source yet.
            const auto windows = listWindows();
            return std::any_of(windows.begin(), windows.end(),
                               [&](const ShellWindow& w) { return w.pid == before.pid(); });
        },
        "the extension lists mousepad", kShellDeadline));
    makeSource();
    QSignalSpy changes(source.get(), &ToplevelSource::windowsChanged);
    ASSERT_TRUE(waitForSight(WorkspaceSight::complete));
    const ToplevelWindow first = waitForWindow(before);
    EXPECT_EQ(first.appId, "org.xfce.mousepad");
    EXPECT_TRUE(first.normalType);
    EXPECT_FALSE(first.skipTaskbar);
    EXPECT_TRUE(first.closeable);
    EXPECT_EQ(first.parent, 0U);

    // Started after: learnt from a change signal.
    ChildProcess& after = startMousepad();
    const ToplevelWindow second = waitForWindow(after);
    // Stops here so that the requests below are not sent with a zero id.
    ASSERT_NE(second.id, 0U);

    // Requests take effect later in the shell, so each result is polled from the source's own
    // list. That also shows that the change came back to it.
    source->activate(second.id);
    EXPECT_TRUE(waitUntil(
        [&] {
            const auto w = windowOf(source->windows(), after.pid());
            return w && w->active;
        },
        "the activated window is active"));
    // This window stays minimised to the end, which gives the final comparison a window whose
    // minimized flag is set.
    source->minimize(first.id);
    EXPECT_TRUE(waitUntil(
        [&] {
            const auto w = windowOf(source->windows(), before.pid());
            return w && w->minimized;
        },
        "the minimised window is minimised"));
    // True says only that the request went out. The window leaving the list and the process ending
    // are awaited separately.
    EXPECT_TRUE(source->close(second.id));
    EXPECT_TRUE(waitUntil([&] { return !windowOf(source->windows(), after.pid()); },
                          "the closed window leaves the list", kShellDeadline));
    EXPECT_TRUE(waitUntil([&] { return !after.isRunning(); }, "mousepad ends", kShellDeadline));

    // Requests for windows it does not know are not sent.
    EXPECT_FALSE(source->close(second.id));
    // The id above was known and is gone; this one was never listed. With a first id of 7 it would
    // be 100007.
    EXPECT_FALSE(source->close(first.id + 100000));
    EXPECT_GT(changes.count(), 0);

    // What it keeps is what the extension lists.
    const auto listed = listWindows();
    // Equal sizes, together with a match for each listed window below, rule out leftovers in the
    // source as well as gaps.
    ASSERT_EQ(static_cast<size_t>(source->windows().size()), listed.size());
    for (const ShellWindow& w : listed) {
        const auto mine = windowOf(source->windows(), w.pid);
        ASSERT_TRUE(mine.has_value());
        EXPECT_EQ(mine->id, w.id);
        EXPECT_EQ(mine->minimized, w.minimized);
        EXPECT_EQ(mine->active, w.focused);
        EXPECT_EQ(mine->title, w.title);
    }
}

TEST_F(GnomeShellSource, KeepsItsWindowsWhileTheExtensionIsOffAndPicksUpWhenItIsBack) {
    ChildProcess& kept = startMousepad();
    makeSource();
    ASSERT_TRUE(waitForSight(WorkspaceSight::complete));
    const ToplevelWindow window = waitForWindow(kept);
    // Created once the sight is complete, so the count of 1 below covers just the step to
    // disabled.
    QSignalSpy sightChanges(source.get(), &ToplevelSource::sightChanged);

    const QString uuid = GnomeShellToplevelSource::extensionUuid();
    ASSERT_EQ(callShellExtensions(QStringLiteral("DisableExtension"), uuid).type(),
              QDBusMessage::ReplyMessage);
    ASSERT_TRUE(waitForSight(WorkspaceSight::extensionDisabled));
    EXPECT_EQ(sightChanges.count(), 1);
    // The app did not end because the extension did.
    EXPECT_TRUE(windowOf(source->windows(), kept.pid()).has_value());
    // The window is still listed, but a request for it is turned down while the extension cannot
    // carry it out.
    EXPECT_FALSE(source->close(window.id));

    // Changes while it is off: one window more, one less.
    ChildProcess& opened = startMousepad();
    kept.stop();
    // An error reply to List shows the extension is still off, so the source cannot have heard of
    // these changes from it and must catch up from a new list.
    ASSERT_TRUE(waitUntil(
        [&] {
            return callExtension(QStringLiteral("List")).type() == QDBusMessage::ErrorMessage &&
                   !kept.isRunning();
        },
        "the extension stays off while the apps change"));

    source->fixSight();
    ASSERT_TRUE(waitForSight(WorkspaceSight::complete));
    waitForWindow(opened);
    // Checked after the new window has appeared, so the fresh list is in: it has to replace the
    // old one, not add to it.
    EXPECT_FALSE(windowOf(source->windows(), kept.pid()).has_value());
    EXPECT_FALSE(source->isEnabledForNextLogin());
}

// Sessions that start without the extension running, each its own test program.

TEST_F(GnomeShellSource, InstalledButOffAtStartIsSwitchedOnByFixSight) {
    makeSource();
    ASSERT_TRUE(waitForSight(WorkspaceSight::extensionDisabled));
    ChildProcess& program = startMousepad();
    source->fixSight();
    ASSERT_TRUE(waitForSight(WorkspaceSight::complete));
    waitForWindow(program);
}

TEST_F(GnomeShellSource, NotInstalledIsMissingAndFixSightSetsItForTheNextLogin) {
    makeSource();
    ASSERT_TRUE(waitForSight(WorkspaceSight::extensionMissing));
    source->fixSight();
    // Lets pending events run first, so that a late change of sight would be seen by the check
    // below.
    processEvents();
    EXPECT_EQ(source->sight(), WorkspaceSight::extensionMissing);

    // Installed now, while the shell runs: the shell does not know it until the next login,
    // so it goes into the enabled list, beside what the user had there.
    const QString folder =
        userExtensions() + QLatin1Char('/') + GnomeShellToplevelSource::extensionUuid();
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const char* file : {"metadata.json", "extension.js"}) {
        ASSERT_TRUE(
            QFile::copy(QStringLiteral(LULLWICK_GNOME_EXTENSION "/") + QString::fromLatin1(file),
                        folder + QLatin1Char('/') + QString::fromLatin1(file)));
    }
    // Puts another extension's entry in the list first, so the final check can show that the
    // source appends to it and does not overwrite it.
    ASSERT_EQ(QProcess::execute(QStringLiteral("gsettings"),
                                {QStringLiteral("set"), QStringLiteral("org.gnome.shell"),
                                 QStringLiteral("enabled-extensions"),
                                 QStringLiteral("['other@example.org']")}),
              0);
    QSignalSpy enabled(source.get(), &GnomeShellToplevelSource::enabledForNextLogin);
    source->fixSight();
    // Checked without a wait: fixSight has to notice the newly installed folder before it returns.
    EXPECT_EQ(source->sight(), WorkspaceSight::extensionDisabled);
    ASSERT_TRUE(waitUntil([&] { return enabled.count() == 1; },
                          "the source sets the extension enabled for the next login",
                          kShellDeadline));
    EXPECT_TRUE(source->isEnabledForNextLogin());
    // Reads the setting back through a separate process, so the check sees the stored value and
    // not the source's own idea of it.
    QProcess reader;
    reader.start(QStringLiteral("gsettings"),
                 {QStringLiteral("get"), QStringLiteral("org.gnome.shell"),
                  QStringLiteral("enabled-extensions")});
    ASSERT_TRUE(reader.waitForFinished(20000));
    EXPECT_EQ(reader.readAllStandardOutput().trimmed(),
              "['other@example.org', 'lullwick@lullwick.app']");
    EXPECT_EQ(source->sight(), WorkspaceSight::extensionDisabled);
}

TEST_F(GnomeShellSource, AnExtensionThatRefusesThisProgramIsNotItsOwn) {
    ChildProcess& program = startMousepad();
    ASSERT_TRUE(waitUntil([&] { return program.isRunning(); }, "mousepad runs"));
    makeSource();
    // Waits for a change instead of a particular sight, so the check below cannot pass before the
    // source has judged.
    QSignalSpy sightChanges(source.get(), &ToplevelSource::sightChanged);
    // Installed, running, and answering another Lullwick: this one's extension is missing.
    ASSERT_TRUE(
        waitUntil([&] { return sightChanges.count() > 0; }, "the source judges", kShellDeadline));
    EXPECT_EQ(source->sight(), WorkspaceSight::extensionMissing);
    EXPECT_TRUE(source->windows().isEmpty());
}

// Refused by the shell: nothing Lullwick can switch on fixes it, and it says which refusal.
TEST_F(GnomeShellSource, AnExtensionTheShellFindsOutOfDateIsSaidToBe) {
    makeSource();
    ASSERT_TRUE(waitForSight(WorkspaceSight::extensionOutOfDate));
    // Must have no effect: the sight stays as it was, and nothing is set for the next login.
    source->fixSight();
    processEvents();
    EXPECT_EQ(source->sight(), WorkspaceSight::extensionOutOfDate);
    EXPECT_FALSE(source->isEnabledForNextLogin());
}

TEST_F(GnomeShellSource, AnExtensionThatFailsToLoadIsSaidToHaveFailed) {
    makeSource();
    ASSERT_TRUE(waitForSight(WorkspaceSight::extensionFailed));
    source->fixSight();
    processEvents();
    EXPECT_EQ(source->sight(), WorkspaceSight::extensionFailed);
    EXPECT_FALSE(source->isEnabledForNextLogin());
}

TEST_F(GnomeShellSource, TheShellGoingAwayIsLostAndKeepsTheWindows) {
    ChildProcess& program = startMousepad();
    makeSource();
    ASSERT_TRUE(waitForSight(WorkspaceSight::complete));
    waitForWindow(program);
    const pid_t shell = qEnvironmentVariableIntValue("LULLWICK_GNOME_SHELL_PID");
    // An unset or unreadable variable gives 0, and kill with 0 would signal the test's own process
    // group.
    ASSERT_GT(shell, 0);
    // SIGKILL cannot be caught, so the shell gets no chance to shut down in order and the source
    // has to notice the loss by itself.
    ASSERT_EQ(::kill(shell, SIGKILL), 0);
    ASSERT_TRUE(waitForSight(WorkspaceSight::lost));
    EXPECT_TRUE(windowOf(source->windows(), program.pid()).has_value());
    EXPECT_FALSE(source->close(source->windows().front().id));
}

} // namespace
} // namespace lullwick::test
