// SPDX-License-Identifier: GPL-3.0-or-later
// Lullwick's shell extension inside a real headless GNOME Shell: its interface, its caller
// check and its change signals. Runs inside run-in-gnome-shell, which answers this program.
#include "ChildProcess.h"
#include "ShellExtensionBus.h"
#include "Wait.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lullwick::test {
namespace {

using namespace std::chrono_literals;

// Starting or ending a program inside the headless shell can be slow, so such waits get this
// deadline. Waits that name no deadline take waitUntil's own default.
constexpr auto kShellDeadline = 20s;

// Returns a copy, so the result outlives the list it was searched in. A process with several
// windows yields the one listed first, and a process with none yields an empty optional.
std::optional<ShellWindow> windowOf(const std::vector<ShellWindow>& windows, qint32 pid) {
    const auto found = std::find_if(windows.begin(), windows.end(),
                                    [pid](const ShellWindow& w) { return w.pid == pid; });
    return found == windows.end() ? std::nullopt : std::optional<ShellWindow>(*found);
}

// Text for the failure message of a wait, so that a timeout shows what the shell did list. One
// focused window could read: 1 windows: [7 pid 420 org.xfce.mousepad 'Untitled' normal focused].
std::string describe(const std::vector<ShellWindow>& windows) {
    std::string text = std::to_string(windows.size()) + " windows:";
    for (const ShellWindow& w : windows) {
        text += " [" + std::to_string(w.id) + " pid " + std::to_string(w.pid) + " " +
                w.appId.toStdString() + " '" + w.title.toStdString() + "' " + w.type.toStdString() +
                (w.minimized ? " minimized" : "") + (w.focused ? " focused" : "") + "]";
    }
    return text;
}

// Tests start real programs through this fixture and find their windows by process ID, so other
// windows in the same session do not disturb them. GoogleTest builds a new fixture for each test,
// so `programs` starts empty every time.
class GnomeShellExtension : public ::testing::Test {
protected:
    // Qt delivers D-Bus signals through an event loop, and that needs a QCoreApplication to exist
    // first.
    void SetUp() override { ensureCoreApplication(); }

    // Starts mousepad (a GTK 3 app) as a process of its own and waits for its window.
    ShellWindow startMousepad() {
        // --disable-server keeps Mousepad from handing its window to an instance that already
        // runs. Without it a second start could show its window under the first process, and the
        // search by this child's pid would find nothing. GDK_BACKEND makes GTK connect as a
        // Wayland client.
        programs.push_back(
            std::make_unique<ChildProcess>(std::vector<std::string>{"mousepad", "--disable-server"},
                                           std::vector<std::string>{"GDK_BACKEND=wayland"}));
        const qint32 pid = programs.back()->pid();
        std::optional<ShellWindow> window;
        // EXPECT and not ASSERT, because ASSERT_TRUE returns without a value and cannot stand in a
        // function that returns a window.
        EXPECT_TRUE(waitUntil(
            [&] {
                window = windowOf(listWindows(), pid);
                return window.has_value();
            },
            "the extension lists mousepad's window", kShellDeadline,
            [] { return describe(listWindows()); }));
        // After a timeout this is a default window, whose ID 0 is what callers test for before
        // they go on.
        return window.value_or(ShellWindow{});
    }

    std::vector<std::unique_ptr<ChildProcess>> programs;
};

TEST_F(GnomeShellExtension, ListsEachWindowWithWhatTheShellKnowsOfIt) {
    const ShellWindow window = startMousepad();
    // ID 0 means the window never came. Stopping here keeps the checks below from reporting the
    // fields of a default window.
    ASSERT_NE(window.id, 0U);
    EXPECT_EQ(window.appId, "org.xfce.mousepad");
    EXPECT_EQ(window.type, "normal");
    // Parent 0 stands for no parent. The dialog test further down shows the other case, where the
    // field holds the main window's ID.
    EXPECT_EQ(window.parent, 0U);
    EXPECT_FALSE(window.skipTaskbar);
    EXPECT_FALSE(window.minimized);
    EXPECT_TRUE(window.closeable);
    EXPECT_FALSE(window.title.isEmpty());
    // Mousepad was started directly as a child process and not from a sandbox, so there is no
    // sandbox ID to report.
    EXPECT_TRUE(window.sandboxAppId.isEmpty());
}

// Declared ahead because the burst test uses it before its definition near the end.
const ShellWindow* changeOf(const ShellChangeRecorder& recorder, size_t from, quint64 id,
                            const std::function<bool(const ShellWindow&)>& test);

// The GTK test app, its window listed, or a default window when it never was.
ShellWindow startGtkClient(std::vector<std::unique_ptr<ChildProcess>>& programs,
                           const std::string& appId, std::vector<std::string> options = {}) {
    // gjs runs the client script. The extra options go behind the app ID, such as --save-changes
    // for the dialog test.
    std::vector<std::string> argv{"gjs", LULLWICK_GNOME_GTK_CLIENT, "--app-id", appId};
    argv.insert(argv.end(), options.begin(), options.end());
    programs.push_back(
        std::make_unique<ChildProcess>(argv, std::vector<std::string>{"GDK_BACKEND=wayland"}));
    const qint32 pid = programs.back()->pid();
    std::optional<ShellWindow> window;
    EXPECT_TRUE(waitUntil(
        [&] {
            window = windowOf(listWindows(), pid);
            // A window may be listed before its GTK application ID is known, so one with an empty
            // ID is asked for again. If the deadline passes meanwhile, the function returns that
            // last window without the ID.
            return window.has_value() && !window->gtkApplicationId.isEmpty();
        },
        "the extension lists the window of " + appId, kShellDeadline,
        [] { return describe(listWindows()); }));
    return window.value_or(ShellWindow{});
}

TEST_F(GnomeShellExtension, ListsTheRawAppIdWhereTheShellKnowsNoDesktopFile) {
    const ShellWindow window = startGtkClient(programs, "org.example.Unknown");
    // GTK 3 gives gjs's program name as the Wayland app ID and the application's own ID apart.
    EXPECT_EQ(window.appId, "gjs");
    // Both names are kept side by side, so the program name in appId does not hide which
    // application it is.
    EXPECT_EQ(window.gtkApplicationId, "org.example.Unknown");
}

TEST_F(GnomeShellExtension, NamesAnAppByTheDesktopFileTheShellFindsElseByItsOwnAppId) {
    // The first case is renamed through the desktop file: org.example.QtApp is listed as
    // org.example.Named. The second has no desktop file that claims it, so org.example.Unnamed
    // comes back unchanged.
    struct Case {
        const char* ownAppId;
        const char* listedAppId;
    };
    // The session has org.example.Named.desktop, whose StartupWMClass is org.example.QtApp.
    for (const Case& c : {Case{"org.example.QtApp", "org.example.Named"},
                          Case{"org.example.Unnamed", "org.example.Unnamed"}}) {
        SCOPED_TRACE(c.ownAppId);
        // The first case's program stays in `programs` while the second runs, so both windows can
        // be open at once. The search by pid keeps them apart.
        programs.push_back(std::make_unique<ChildProcess>(
            std::vector<std::string>{LULLWICK_WAYLAND_CLIENT, "--app-id", c.ownAppId},
            std::vector<std::string>{"QT_QPA_PLATFORM=wayland"}));
        const qint32 pid = programs.back()->pid();
        std::optional<ShellWindow> window;
        // ASSERT is needed here: the checks below dereference `window`, which is empty when the
        // wait fails.
        ASSERT_TRUE(waitUntil(
            [&] {
                window = windowOf(listWindows(), pid);
                return window.has_value();
            },
            "the extension lists the Qt app's window", kShellDeadline,
            [] { return describe(listWindows()); }));
        EXPECT_EQ(window->appId, QString::fromLatin1(c.listedAppId));
        // A Qt program sets no GTK application ID, so the field must stay empty and not repeat the
        // app ID.
        EXPECT_TRUE(window->gtkApplicationId.isEmpty());
        EXPECT_EQ(window->type, "normal");
    }
}

TEST_F(GnomeShellExtension, ReportsADialogWithItsParent) {
    const ShellWindow window = startGtkClient(programs, "org.example.Unsaved", {"--save-changes"});
    ASSERT_NE(window.id, 0U);
    // A normal reply means that the request was accepted, not that the window closed. The app may
    // answer the close request with a question, as it does here.
    ASSERT_EQ(callExtension(QStringLiteral("Close"), {QVariant::fromValue(window.id)}).type(),
              QDBusMessage::ReplyMessage);
    ChildProcess& program = *programs.back();
    // Waiting for the app's own word first separates two failures: an app that never opened its
    // dialog, and an extension that did not list it.
    ASSERT_TRUE(waitUntil([&] { return program.hasOutputLine("dialog-shown"); },
                          "the app asks about its unsaved work", kShellDeadline));
    std::optional<ShellWindow> dialog;
    ASSERT_TRUE(waitUntil(
        [&] {
            // The dialog belongs to the same process as the main window, so it is recognised as
            // the window with the same pid and another ID.
            for (const ShellWindow& w : listWindows()) {
                if (w.pid == window.pid && w.id != window.id) {
                    dialog = w;
                }
            }
            // The dialog can be listed before its parent is known, so seeing it is not enough.
            // Each new listing overwrites the copy until the parent is set.
            return dialog.has_value() && dialog->parent != 0;
        },
        "the extension lists the dialog with its parent", kShellDeadline,
        [] { return describe(listWindows()); }));
    EXPECT_EQ(dialog->parent, window.id);
    EXPECT_EQ(dialog->type, "modal-dialog");
    // The window stays: the app decides about its unsaved work.
    EXPECT_TRUE(windowOf(listWindows(), window.pid).has_value());
    // Closing went through the app's own question and did not end the process.
    EXPECT_TRUE(program.isRunning());
}

TEST_F(GnomeShellExtension, SignalsABurstOfChangesAsFewBatches) {
    ShellChangeRecorder recorder;
    // The extension sends signals to a program after it has answered a first call from it, so this
    // call must come before the window is started.
    ASSERT_EQ(callExtension(QStringLiteral("List")).type(), QDBusMessage::ReplyMessage);
    const ShellWindow window = startGtkClient(programs, "org.example.Burst");
    ASSERT_NE(window.id, 0U);
    ChildProcess& program = *programs.back();
    // Large enough that one signal per title would stand far above the limit of 10 checked at the
    // end.
    constexpr int kTitles = 200;
    // The text that the client gives its window last, here "org.example.Burst title 200". Seeing
    // it in a signal proves that the burst has come through to its end.
    const QString last = QStringLiteral("org.example.Burst title %1").arg(kTitles);
    // Takes in signals still waiting from the window's start, so that they fall before `from` and
    // are not counted as part of the burst.
    processEvents();
    const size_t from = recorder.changes.size();
    ASSERT_TRUE(program.send("retitle " + std::to_string(kTitles)));
    ASSERT_TRUE(waitUntil([&] { return program.hasOutputLine("retitled"); },
                          "the app renames its window", kShellDeadline));
    ASSERT_TRUE(waitUntil(
        [&] {
            // Searching from 0 does no harm, since no signal from before the burst can carry the
            // last title.
            return changeOf(recorder, 0, window.id,
                            [&](const ShellWindow& w) { return w.title == last; }) != nullptr;
        },
        "a change signal carries the last title", kShellDeadline));
    size_t carryingTheWindow = 0;
    for (size_t i = from; i < recorder.changes.size(); ++i) {
        for (const ShellWindow& w : recorder.changes[i].changed) {
            // Counts appearances of this window in the signals since the mark. If the 200 titles
            // arrive in 4 signals the count is 4 and passes, while a signal for each title would
            // give 200.
            carryingTheWindow += w.id == window.id ? 1 : 0;
        }
    }
    // Not one signal per title: the shell takes the app's burst in a few turns of its loop.
    EXPECT_LT(carryingTheWindow, 10U) << kTitles << " titles";
}

// One call and the full D-Bus error name it must be answered with.
struct BadCall {
    const char* method;
    QList<QVariant> arguments;
    const char* error;
};

TEST_F(GnomeShellExtension, AnswersBadCallsWithDBusErrors) {
    const ShellWindow window = startMousepad();
    ASSERT_NE(window.id, 0U);
    // Far above the real window's ID, for example 100005 for window 5, so that it has the right
    // type but belongs to no window.
    const quint64 unknown = window.id + 100000;
    // Three kinds of refusal are covered. A well-formed ID that no window has gives UnknownWindow.
    // A wrong type or number of arguments gives InvalidArgs, so a qint32 1 fails on its type
    // before any window is looked up. A method outside the interface gives UnknownMethod. The
    // doubled Close carries the real ID, so an extension that ignored the surplus would close the
    // window and fail the check after the loop.
    const std::vector<BadCall> calls{
        {"Minimize", {QVariant::fromValue(unknown)}, "app.lullwick.Shell.Error.UnknownWindow"},
        {"Activate", {QVariant::fromValue(unknown)}, "app.lullwick.Shell.Error.UnknownWindow"},
        {"Close", {QVariant::fromValue(unknown)}, "app.lullwick.Shell.Error.UnknownWindow"},
        {"Minimize", {QVariant::fromValue(quint64{0})}, "app.lullwick.Shell.Error.UnknownWindow"},
        {"Close", {QStringLiteral("1")}, "org.freedesktop.DBus.Error.InvalidArgs"},
        {"Minimize", {QVariant::fromValue(qint32(1))}, "org.freedesktop.DBus.Error.InvalidArgs"},
        {"Activate", {}, "org.freedesktop.DBus.Error.InvalidArgs"},
        {"Close",
         {QVariant::fromValue(window.id), QVariant::fromValue(window.id)},
         "org.freedesktop.DBus.Error.InvalidArgs"},
        {"List", {QStringLiteral("all")}, "org.freedesktop.DBus.Error.InvalidArgs"},
        {"Eval", {QStringLiteral("global.display")}, "org.freedesktop.DBus.Error.UnknownMethod"},
        {"MoveToWorkspace",
         {QVariant::fromValue(window.id)},
         "org.freedesktop.DBus.Error.UnknownMethod"},
    };
    for (const BadCall& call : calls) {
        const QDBusMessage reply = callExtension(QString::fromLatin1(call.method), call.arguments);
        EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage) << call.method;
        EXPECT_EQ(reply.errorName(), QString::fromLatin1(call.error))
            << call.method << ": " << reply.errorMessage().toStdString();
    }
    // None of them did anything to the window.
    const auto after = windowOf(listWindows(), window.pid);
    // Also guards the dereference below, and fails if one of the Close calls got through.
    ASSERT_TRUE(after.has_value());
    EXPECT_FALSE(after->minimized);
}

TEST_F(GnomeShellExtension, RefusesEveryProgramButLullwick) {
    const ShellWindow window = startMousepad();
    ASSERT_NE(window.id, 0U);
    // The refused calls name a window that exists. A call that slipped past the check would
    // therefore really minimise or close it, and the end of the test would show that.
    const std::string id = std::to_string(window.id);
    // A program of the session that is not Lullwick, and one named like it.
    const QString copy = QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation))
                             .filePath(QStringLiteral("lullwick"));
    // QFile::copy does not overwrite, so a copy left by an earlier run would make the next step
    // fail.
    QFile::remove(copy);
    ASSERT_TRUE(QFile::copy(QString::fromUtf8(LULLWICK_GNOME_PROBE), copy));
    // The owner needs the execute bit to run the copy and the read bit for its contents.
    ASSERT_TRUE(QFile::setPermissions(copy, QFile::ReadOwner | QFile::ExeOwner));
    // The copy has the same bytes as the permitted probe and differs in where it lies, so its
    // refusal shows that neither content nor file name is enough.
    for (const std::string& program : {std::string("gdbus-as-probe"), copy.toStdString()}) {
        // List is tried as well as the three requests, because titles and app names are refused to
        // strangers just as actions are.
        for (const std::vector<std::string>& call : std::vector<std::vector<std::string>>{
                 {"List"}, {"Minimize", id}, {"Activate", id}, {"Close", id}}) {
            std::vector<std::string> argv;
            // The name is a marker and no program: it selects the gdbus command line, while any
            // other value is run as it stands with the method and ID as arguments.
            if (program == "gdbus-as-probe") {
                argv = {"gdbus",
                        "call",
                        "--session",
                        "--dest",
                        "app.lullwick.Shell",
                        "--object-path",
                        "/app/lullwick/Shell",
                        "--method",
                        "app.lullwick.Shell.Windows1." + call.front()};
                // List has no second element, and at(1) would throw for it.
                if (call.size() > 1) {
                    argv.push_back(call.at(1));
                }
            } else {
                argv = {program};
                argv.insert(argv.end(), call.begin(), call.end());
            }
            ChildProcess caller(argv, {}, -1, "/dev/null");
            ASSERT_TRUE(waitUntil([&] { return !caller.isRunning(); },
                                  "the caller " + argv.front() + " ends", kShellDeadline));
            if (program == "gdbus-as-probe") {
                // gdbus tells of an error through its exit code and the probe by printing the
                // error's name, so the two callers are judged differently. exitStatus() holds a
                // wait status, from which WEXITSTATUS takes the code.
                EXPECT_NE(WEXITSTATUS(caller.exitStatus()), 0) << call.front();
                EXPECT_EQ(caller.output(), "") << call.front();
            } else {
                EXPECT_EQ(caller.output(), "org.freedesktop.DBus.Error.AccessDenied\n")
                    << call.front();
            }
        }
    }
    // The probe where it was installed is answered: the path counts, not the name.
    ChildProcess allowed({LULLWICK_GNOME_PROBE, "List"}, {});
    ASSERT_TRUE(waitUntil([&] { return !allowed.isRunning(); }, "the probe ends", kShellDeadline));
    EXPECT_EQ(allowed.output(), "ok\n");
    // The calls above named this very window, so its still being listed and not minimised proves
    // that the refusals came before any action.
    const auto after = windowOf(listWindows(), window.pid);
    ASSERT_TRUE(after.has_value());
    EXPECT_FALSE(after->minimized);
}

// Runs the probe, allowed by its path, under this test's trace, and returns what it printed.
std::string outputOfTracedProbe(const char* call) {
    // The function forks by hand because the child must ask to be traced between fork and exec. If
    // the exec fails, the child prints nothing and the result is an empty string.
    int out[2];
    // With O_CLOEXEC both pipe ends close at the exec, while the copy that dup2 puts on standard
    // output stays open. The probe then holds a single write end, which goes away when it exits.
    if (::pipe2(out, O_CLOEXEC) != 0) {
        return "no pipe";
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        ::execl(LULLWICK_GNOME_PROBE, LULLWICK_GNOME_PROBE, call, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    // Each stop (the first at the exec) is let go on, with the signal it stopped for but the
    // trace's own.
    for (;;) {
        int status = 0;
        if (::waitpid(child, &status, 0) < 0 && errno != EINTR) {
            break;
        }
        // An exit and a death by signal both end the trace. Any other state is a stop, from which
        // the child goes on once it is told to.
        if (WIFEXITED(status) || WIFSIGNALED(status)) {
            break;
        }
        if (WIFSTOPPED(status)) {
            // Signal 0 resumes the child without delivering anything. A stop for SIGTRAP therefore
            // resumes with 0, while a stop for SIGTERM resumes with SIGTERM, as if no tracer were
            // there.
            const int signal = WSTOPSIG(status) == SIGTRAP ? 0 : WSTOPSIG(status);
            ::ptrace(PTRACE_CONT, child, nullptr, reinterpret_cast<void*>(intptr_t(signal)));
        }
    }
    std::string text;
    char buffer[256];
    // Reading starts after the child has ended, so its answer has to fit into the pipe's buffer,
    // as one short line does. The loop ends when read returns 0, which needs the parent's own
    // write end closed beforehand.
    for (ssize_t n = 0; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<size_t>(n));
    }
    ::close(out[0]);
    return text;
}

// Lullwick's own program, but steered by another: a tracer can make it say anything.
TEST_F(GnomeShellExtension, RefusesLullwickWhileItIsTraced) {
    const ShellWindow window = startMousepad();
    ASSERT_NE(window.id, 0U);
    // The probe's path is the permitted one, so the refusal can come from nothing but the trace.
    // The untraced run that follows is the counterproof: same program, same call, and the answer
    // is ok.
    EXPECT_EQ(outputOfTracedProbe("List"), "org.freedesktop.DBus.Error.AccessDenied\n");
    ChildProcess untraced({LULLWICK_GNOME_PROBE, "List"}, {});
    ASSERT_TRUE(waitUntil([&] { return !untraced.isRunning(); }, "the probe ends", kShellDeadline));
    EXPECT_EQ(untraced.output(), "ok\n");
}

// The first change signal after `from` that carries the window `id` and satisfies `test`.
const ShellWindow* changeOf(const ShellChangeRecorder& recorder, size_t from, quint64 id,
                            const std::function<bool(const ShellWindow&)>& test) {
    // `from` is an index into the recorded signals and not a serial. Callers take it from
    // changes.size() before a request, so older signals cannot satisfy the search.
    for (size_t i = from; i < recorder.changes.size(); ++i) {
        for (const ShellWindow& w : recorder.changes[i].changed) {
            if (w.id == id && test(w)) {
                // Points into the recorder's own storage, so it must not be kept while further
                // signals are recorded. The callers here just compare it with null.
                return &w;
            }
        }
    }
    return nullptr;
}

TEST_F(GnomeShellExtension, SignalsCreatedMinimisedFocusedAndClosedWindows) {
    // Created before the first call, so that no signal can arrive between being let in and being
    // recorded.
    ShellChangeRecorder recorder;
    // A first call lets this program in; only then do signals come to it.
    const QDBusMessage listed = callExtension(QStringLiteral("List"));
    ASSERT_EQ(listed.type(), QDBusMessage::ReplyMessage);
    // The first value of a List answer is the serial of the last change it contains. Signals with
    // a higher number are news to whoever holds that list.
    const quint64 listedSerial = listed.arguments().at(0).toULongLong();
    // Signals that went out before the answer are already in it.
    processEvents();
    // With a listed serial of 4, signals 3 and 4 are dropped and 5 stays. That leaves the first
    // remaining signal to be the one numbered 5.
    std::erase_if(recorder.changes,
                  [&](const ShellChange& change) { return change.serial <= listedSerial; });

    const ShellWindow window = startMousepad();
    ASSERT_NE(window.id, 0U);
    EXPECT_TRUE(waitUntil(
        [&] { return changeOf(recorder, 0, window.id, [](const ShellWindow&) { return true; }); },
        "a change signal carries the new window"));
    ASSERT_FALSE(recorder.changes.empty());
    // The first signal after the list continues its count without a gap, so a caller can join the
    // list and the signals without losing a change.
    EXPECT_EQ(recorder.changes.front().serial, listedSerial + 1);

    // The mark is set before the call, since the signal may arrive while the reply is still
    // awaited.
    size_t from = recorder.changes.size();
    ASSERT_EQ(callExtension(QStringLiteral("Activate"), {QVariant::fromValue(window.id)}).type(),
              QDBusMessage::ReplyMessage);
    EXPECT_TRUE(waitUntil(
        [&] {
            return changeOf(recorder, from, window.id,
                            [](const ShellWindow& w) { return w.focused; });
        },
        "a change signal says the window has the focus"));

    // A second window takes the focus: one signal tells of both.
    const ShellWindow second = startMousepad();
    from = recorder.changes.size();
    ASSERT_EQ(callExtension(QStringLiteral("Activate"), {QVariant::fromValue(second.id)}).type(),
              QDBusMessage::ReplyMessage);
    EXPECT_TRUE(waitUntil(
        [&] {
            for (size_t i = from; i < recorder.changes.size(); ++i) {
                // Both flags start anew for every signal, so a loss in one signal and a gain in
                // the next do not count. Were they split, a listener would for a moment see no
                // focused window, or two.
                bool lost = false;
                bool gained = false;
                for (const ShellWindow& w : recorder.changes[i].changed) {
                    lost |= w.id == window.id && !w.focused;
                    gained |= w.id == second.id && w.focused;
                }
                if (lost && gained) {
                    return true;
                }
            }
            return false;
        },
        "one change signal moves the focus from the first window to the second"));

    from = recorder.changes.size();
    ASSERT_EQ(callExtension(QStringLiteral("Minimize"), {QVariant::fromValue(window.id)}).type(),
              QDBusMessage::ReplyMessage);
    EXPECT_TRUE(waitUntil(
        [&] {
            return changeOf(recorder, from, window.id,
                            [](const ShellWindow& w) { return w.minimized; });
        },
        "a change signal says the window is minimised"));
    // The list is asked as well, to show that it agrees with what the signal said.
    const auto minimized = windowOf(listWindows(), window.pid);
    ASSERT_TRUE(minimized.has_value());
    EXPECT_TRUE(minimized->minimized);

    from = recorder.changes.size();
    ASSERT_EQ(callExtension(QStringLiteral("Close"), {QVariant::fromValue(second.id)}).type(),
              QDBusMessage::ReplyMessage);
    EXPECT_TRUE(waitUntil(
        [&] {
            for (size_t i = from; i < recorder.changes.size(); ++i) {
                // A closed window is reported by its bare ID, as there are no fields left to send.
                const auto& removed = recorder.changes[i].removed;
                if (std::find(removed.begin(), removed.end(), second.id) != removed.end()) {
                    return true;
                }
            }
            return false;
        },
        "a change signal says the closed window is gone"));
    // Mousepad with nothing to save ends when its last window closes.
    EXPECT_TRUE(waitUntil([&] { return !programs.back()->isRunning(); },
                          "mousepad ends after its window was closed", kShellDeadline));

    // The numbers go up one by one, so a caller can tell which a list already holds.
    for (size_t i = 1; i < recorder.changes.size(); ++i) {
        // A step other than 1 would mean a lost, repeated or reordered signal. The loop begins at
        // 1 because each entry is compared with the one before it.
        EXPECT_EQ(recorder.changes[i].serial, recorder.changes[i - 1].serial + 1);
    }
}

} // namespace
} // namespace lullwick::test
