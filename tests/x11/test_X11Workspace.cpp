// SPDX-License-Identifier: GPL-3.0-or-later
#include "WorkspaceTest.h"
#include "monitor/workspace/x11/XcbReply.h"

#include <QFile>
#include <algorithm>
#include <csignal>
#include <unistd.h>

namespace lullwick::test {
namespace {

using X11WorkspaceTest = WorkspaceTest;

// Footprints are compared in bytes, so the sizes in MiB given to the fixture are multiplied by
// this before they meet a measured total.
constexpr quint64 kMiB = 1024 * 1024;

// Formats a window ID the way the fixture reads and prints it: lower case, with the prefix and no
// padding. Sixteen bytes are enough, since a 32-bit ID needs at most "0x", eight digits and the
// terminator. closeRequests() compares this text with the fixture's output, so another format
// would make it count nothing.
std::string hex(xcb_window_t window) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", window);
    return text;
}

// The expected ID is compared with bundleIdentifier() and the expected name with localizedName().
// They are kept apart because an app can have an ID of its own and still take its name from the
// window class.
struct IdentityCase {
    const char* label;
    std::vector<std::string> arguments;
    QString expectedId;
    QString expectedName;
};

// The desktop files are installed before any program starts, so the entries are there when the
// windows are first read. The cases then differ in which window property carries the identity and
// in whether an installed entry matches it.
TEST_F(X11WorkspaceTest, EachIdentityRuleNamesTheApp) {
    installDesktopFile(QStringLiteral("org.example.Gtk"), QStringLiteral("Gtk Editor"));
    // The third argument is the StartupWMClass that two cases meet. With an app ID property, class
    // "FooWin" leaves the ID at org.example.Pref; without one, the instance "FOOWIN" matches
    // "foowin" and gives com.example.Foo.
    installDesktopFile(QStringLiteral("com.example.Foo"), QStringLiteral("Foo Tool"),
                       QStringLiteral("foowin"));
    installDesktopFile(QStringLiteral("barapp"), QStringLiteral("Bar App"));
    const IdentityCase cases[] = {
        {"_GTK_APPLICATION_ID, with the entry's name",
         {"--id-via", "gtk", "--app-id", "org.example.Gtk", "--class", "Gtkclass"},
         QStringLiteral("org.example.Gtk"),
         QStringLiteral("Gtk Editor")},
        {"_KDE_NET_WM_DESKTOP_FILE; no entry, so the class names it",
         {"--id-via", "kde", "--app-id", "org.example.Kde", "--class", "Kdeclass"},
         QStringLiteral("org.example.Kde"),
         QStringLiteral("Kdeclass")},
        {"the app ID property wins over a matching StartupWMClass",
         {"--id-via", "gtk", "--app-id", "org.example.Pref", "--class", "FooWin"},
         QStringLiteral("org.example.Pref"),
         QStringLiteral("FooWin")},
        {"StartupWMClass equals the instance without regard to case",
         {"--id-via", "class", "--class", "FooWin", "--instance", "FOOWIN"},
         QStringLiteral("com.example.Foo"),
         QStringLiteral("Foo Tool")},
        {"a desktop file ID equals the class without regard to case",
         {"--id-via", "class", "--class", "BarApp"},
         QStringLiteral("barapp"),
         QStringLiteral("Bar App")},
        {"the class as it stands",
         {"--id-via", "class", "--class", "Plainclass"},
         QStringLiteral("Plainclass"),
         QStringLiteral("Plainclass")},
    };
    // The desktop holds its programs through unique_ptr, so these addresses stay good while later
    // launches make its list grow.
    std::vector<ChildProcess*> programs;
    for (const auto& c : cases) {
        programs.push_back(&desktop_->launchFixture(c.arguments));
    }
    // Debian's own programs beside ours.
    ChildProcess& xterm = desktop_->launch({"xterm"});
    ChildProcess& xlogo = desktop_->launch({"xlogo"});
    // All programs are started before the first wait, so they come up side by side. The order in
    // which their windows appear does not matter, because each wait looks for the windows of one
    // program.
    for (ChildProcess* program : programs) {
        ASSERT_TRUE(desktop_->waitForClients(*program, 1));
    }
    ASSERT_TRUE(desktop_->waitForClients(xterm, 1));
    ASSERT_TRUE(desktop_->waitForClients(xlogo, 1));

    // programs[i] was started from cases[i], so the index ties each app found to its expectation.
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].label);
        RunningApplicationPtr app;
        ASSERT_TRUE(waitForAppOf(*programs[i], &app));
        EXPECT_EQ(app->bundleIdentifier(), cases[i].expectedId);
        EXPECT_EQ(app->localizedName(), cases[i].expectedName);
        EXPECT_TRUE(app->isRegular());
        EXPECT_FALSE(app->isTerminated());
    }
    RunningApplicationPtr app;
    ASSERT_TRUE(waitForAppOf(xterm, &app));
    EXPECT_EQ(app->bundleIdentifier(), QStringLiteral("XTerm"));
    EXPECT_TRUE(app->isRegular());
    ASSERT_TRUE(waitForAppOf(xlogo, &app));
    EXPECT_EQ(app->bundleIdentifier(), QStringLiteral("XLogo"));

    // One object per instance, the same on every call.
    const auto first = workspace().runningApplications();
    EXPECT_EQ(first, workspace().runningApplications());
    // Six cases, xterm and xlogo make eight. The exact count also shows that no further app was
    // listed, such as one for the window manager.
    EXPECT_EQ(first.size(), static_cast<qsizetype>(std::size(cases) + 2));
}

// Follows the front from app to app by mapping, by an activation request and through a dialog,
// then minimises one app. The steps build on each other: the first app must be in front again
// before the dialog is opened for its window.
TEST_F(X11WorkspaceTest, FrontAndHiddenFollowTheWindowManager) {
    RunningApplicationPtr first;
    RunningApplicationPtr second;
    std::vector<xcb_window_t> firstWindows;
    std::vector<xcb_window_t> secondWindows;
    std::vector<xcb_window_t> dialogWindows;
    ASSERT_TRUE(launchApp({"--app-id", "org.example.First"}, &first, nullptr, &firstWindows));
    // Waiting for the window manager first and for the workspace second tells the two apart: if
    // the first wait fails, focus never moved; if the second fails, the workspace did not follow.
    ASSERT_TRUE(desktop_->waitForActive(firstWindows[0]));
    ASSERT_TRUE(waitUntil([&] { return first->isActive(); }, "the first app to be in front"));
    ASSERT_TRUE(launchApp({"--app-id", "org.example.Second"}, &second, nullptr, &secondWindows));
    ASSERT_TRUE(desktop_->waitForActive(secondWindows[0]));
    // Both halves are needed, since for a moment the old app could still read as active beside the
    // new one.
    ASSERT_TRUE(waitUntil([&] { return second->isActive() && !first->isActive(); },
                          "the newly mapped app to take the front"));
    // Losing the front once must give one report. The count is kept per app object, so the second
    // app's own loss further down is counted separately.
    EXPECT_EQ(reports_.deactivated[first.get()], 1);

    desktop_->activate(firstWindows[0]);
    ASSERT_TRUE(waitUntil([&] { return first->isActive() && !second->isActive(); },
                          "the first app to come back to the front"));
    EXPECT_EQ(reports_.deactivated[second.get()], 1);

    // A dialog of another process, transient for the first app's window, is part of that app
    // (a portal's file chooser): in front, it keeps the app in front, and it is no app itself.
    ChildProcess& portal =
        desktop_->launchFixture({"--app-id", "org.example.Portal", "--type", "dialog",
                                 "--transient-for", hex(firstWindows[0])});
    // The portal's windows are found through its own process, which shows that the dialog really
    // belongs to another process than the app it is counted for.
    ASSERT_TRUE(desktop_->waitForClients(portal, 1, &dialogWindows));
    // Windows are read in the order they appeared: once a later app is listed, the dialog is
    // known.
    RunningApplicationPtr later;
    // This app also gives the check below its contrast: the front has to move from it to the first
    // app, and the dialog's activation is what moves it.
    ASSERT_TRUE(launchApp({"--app-id", "org.example.Later"}, &later));
    desktop_->activate(dialogWindows[0]);
    ASSERT_TRUE(desktop_->waitForActive(dialogWindows[0]));
    ASSERT_TRUE(waitUntil([&] { return first->isActive() && !later->isActive(); },
                          "the dialog's app to be in front"));
    for (const RunningApplicationPtr& app : workspace().runningApplications()) {
        EXPECT_NE(app->bundleIdentifier(), "org.example.Portal");
    }
    // Taken before the request to minimise, so that the hidden state seen later must come from
    // that request.
    EXPECT_FALSE(second->isHidden());
    // Zeroed first, so the data words that are not set below go out as zero.
    xcb_client_message_event_t iconify{};
    iconify.response_type = XCB_CLIENT_MESSAGE;
    iconify.format = 32;
    iconify.window = secondWindows[0];
    iconify.type = desktop_->atom("WM_CHANGE_STATE");
    // ICCCM's IconicState, the one state a client may ask for with WM_CHANGE_STATE.
    iconify.data.data32[0] = 3;
    // ICCCM wants this message sent to the root window with the two substructure masks. The window
    // manager selects those events on the root, so it gets the message although the event names
    // the app's window.
    xcb_send_event(desktop_->connection(), 0,
                   xcb_setup_roots_iterator(xcb_get_setup(desktop_->connection())).data->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&iconify));
    // xcb buffers requests, so the message is pushed out before the wait for its effect begins.
    xcb_flush(desktop_->connection());
    ASSERT_TRUE(desktop_->waitForState(secondWindows[0], "_NET_WM_STATE_HIDDEN"));
    EXPECT_TRUE(waitUntil([&] { return second->isHidden(); }, "the minimised app to be hidden"));
    EXPECT_FALSE(first->isHidden());
}

// Checks that hide() reaches all three windows of one app and leaves another app alone, and then
// that an app which undoes the hiding is reported as shown again.
TEST_F(X11WorkspaceTest, HideMinimisesEveryWindowOfTheApp) {
    RunningApplicationPtr app;
    RunningApplicationPtr stubborn;
    ChildProcess* stubbornProgram = nullptr;
    std::vector<xcb_window_t> windows;
    std::vector<xcb_window_t> stubbornWindows;
    ASSERT_TRUE(
        launchApp({"--app-id", "org.example.Three", "--windows", "3"}, &app, nullptr, &windows, 3));
    ASSERT_TRUE(launchApp({"--app-id", "org.example.Stubborn", "--remap-when-iconified"}, &stubborn,
                          &stubbornProgram, &stubbornWindows));
    // Guards the loop below: with an empty list it would check nothing and still pass.
    ASSERT_EQ(windows.size(), 3U);

    app->hide();
    for (xcb_window_t window : windows) {
        EXPECT_TRUE(desktop_->waitForState(window, "_NET_WM_STATE_HIDDEN")) << hex(window);
    }
    EXPECT_TRUE(waitUntil([&] { return app->isHidden(); }, "the app to read as hidden"));
    // The second app has had no request yet, so hiding the first must not touch it.
    EXPECT_FALSE(stubborn->isHidden());

    // An app that maps itself again is not hidden for long, and the workspace sees it.
    stubborn->hide();
    // The fixture's line has to come first. Right after hide() the window does not carry the
    // hidden state yet, so a wait for its absence could end before the request had any effect.
    ASSERT_TRUE(waitUntil([&] { return stubbornProgram->hasOutputLine("remapped"); },
                          "the stubborn fixture to map itself again"));
    ASSERT_TRUE(desktop_->waitForState(stubbornWindows[0], "_NET_WM_STATE_HIDDEN", false));
    EXPECT_TRUE(waitUntil([&] { return !stubborn->isHidden(); }, "the remapped app to be shown"));
    // The first app did not map itself again, so the other one's return must leave it hidden.
    EXPECT_TRUE(app->isHidden());
}

// `delivered` is what terminate() should return and `quits` is whether the app then ends. They
// differ for an app that receives the request and ignores it, so a true result promises no end.
struct QuitCase {
    const char* label;
    std::vector<std::string> arguments;
    bool delivered;
    bool quits;
};

// Works in separate passes: start every app, ask every app, wait for those that end or confirm the
// request, and check the rest last. Asking all of them before waiting keeps several requests open
// together, so an outcome credited to the wrong app would show.
TEST_F(X11WorkspaceTest, QuitAsksPolitelyAndReportsTheOutcome) {
    const QuitCase cases[] = {
        {"quits at once", {"--app-id", "org.example.Quits"}, true, true},
        {"quits a little later",
         {"--app-id", "org.example.Later", "--quit-after-close", "300"},
         true,
         true},
        {"ignores the request", {"--app-id", "org.example.Ignores", "--ignore-close"}, true, false},
        {"lacks the delete protocol",
         {"--app-id", "org.example.NoDelete", "--no-delete-protocol"},
         false,
         false},
    };
    std::vector<RunningApplicationPtr> apps;
    std::vector<ChildProcess*> programs;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        RunningApplicationPtr app;
        ChildProcess* program = nullptr;
        ASSERT_TRUE(launchApp(c.arguments, &app, &program));
        apps.push_back(app);
        programs.push_back(program);
    }
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].label);
        // An app whose window lacks the delete protocol gives false here. It must not be ended by
        // other means either, which the last pass checks by finding its process still running.
        EXPECT_EQ(apps[i]->terminate(), cases[i].delivered);
    }
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].label);
        const auto& app = apps[i];
        // An app that quits is followed to its one termination report and its removal from the
        // list. One that ignores the request must at least print that it came, or its survival
        // would prove nothing. The case without the protocol takes neither branch.
        if (cases[i].quits) {
            EXPECT_TRUE(waitUntil([&] { return app->isTerminated(); }, "the termination"));
            EXPECT_EQ(reports_.terminated[app.get()], 1);
            EXPECT_FALSE(isListed(app));
            EXPECT_FALSE(app->terminate()) << "a second request to an ended app";
        } else if (cases[i].delivered) {
            ASSERT_TRUE(waitUntil([&] { return programs[i]->hasOutputLine("close-requested"); },
                                  "the fixture to receive the close request"));
        }
    }
    // Give the stubborn ones every chance to be taken for ended: the quitters' reports are in.
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].label);
        if (!cases[i].quits) {
            EXPECT_TRUE(programs[i]->isRunning());
            EXPECT_FALSE(apps[i]->isTerminated());
            EXPECT_TRUE(isListed(apps[i]));
            EXPECT_EQ(reports_.terminated[apps[i].get()], 0);
        }
    }
    // Index 3 is the case without the delete protocol, so this number has to follow if the cases
    // are reordered.
    EXPECT_FALSE(programs[3]->hasOutputLine("close-requested"));
}

// How often the program reported a close request to the window.
size_t closeRequests(ChildProcess& program, xcb_window_t window) {
    // The line break is part of the search text, so an ID that begins another one is not mistaken
    // for it: "0x20001" is not found in a line that ends in "0x200010". A line still being written
    // is not counted yet.
    const std::string line = "close-requested " + hex(window) + "\n";
    const std::string& output = program.output();
    size_t count = 0;
    // Each search goes on behind the last match, so a line is counted once, and the loop ends when
    // find() gives npos.
    for (size_t at = output.find(line); at != std::string::npos;
         at = output.find(line, at + line.size())) {
        ++count;
    }
    return count;
}

// Reads the hexadecimal window ID that the fixture printed after `prefix`; strtoul accepts the
// leading "0x" in base 16. Without digits the result is 0, which is no window, so call it when the
// line is known to have arrived.
xcb_window_t windowAfter(ChildProcess& program, const std::string& prefix) {
    return static_cast<xcb_window_t>(
        std::strtoul(program.outputAfter(prefix).c_str(), nullptr, 16));
}

// As measured with a text editor and its "Save changes?": a second ask closed the question
// (what its close button does) and pulled it in front of the person's work.
TEST_F(X11WorkspaceTest, QuitAsksOnlyTheMainWindowsAndNotAgainWhileItsQuestionIsOpen) {
    RunningApplicationPtr app;
    ChildProcess* program = nullptr;
    // Two windows are expected, the main one and its dialog, so both IDs have been managed before
    // they are looked up in the output.
    ASSERT_TRUE(launchApp({"--app-id", "org.example.Unsaved", "--ask-on-close", "--dialogs", "1"},
                          &app, &program, nullptr, 2));
    // The IDs come from the fixture's own output because its prefixes say which window is the main
    // one and which the dialog.
    const xcb_window_t main = windowAfter(*program, "window ");
    const xcb_window_t find = windowAfter(*program, "dialog ");
    // Without this wait, the dialog could stay unasked merely because the workspace had not read
    // it yet, and the zero checked at the end would mean nothing.
    ASSERT_TRUE(waitUntil([&] { return workspace().knowsWindow(find); },
                          "the workspace to know the open Find dialog"));
    // The open dialog does not take away what the main window gives: one ordinary window is enough
    // to be regular.
    EXPECT_TRUE(app->isRegular());

    ASSERT_TRUE(app->terminate());
    ASSERT_TRUE(waitUntil([&] { return program->hasOutputLine("asked "); },
                          "the app to ask about its unsaved work"));
    const xcb_window_t question = windowAfter(*program, "asked ");
    // The question holds back a second request once the workspace knows of it, so terminate() must
    // not be called again before that.
    ASSERT_TRUE(waitUntil([&] { return workspace().knowsWindow(question); },
                          "the workspace to know the question"));

    // The request counter shows what terminate() alone cannot: the second call returns true
    // because the first request is still open, yet sends nothing.
    const quint64 before = workspace().requestCount();
    EXPECT_TRUE(app->terminate()) << "the first request still stands before the person";
    EXPECT_EQ(workspace().requestCount(), before)
        << "neither the question nor the app may be asked again";

    // The person cancels: the app is asked again as before, and again only its main window.
    ASSERT_TRUE(program->send("cancel"));
    // The cancelled question has to be gone from the workspace too, or the next terminate() would
    // still be held back by it.
    ASSERT_TRUE(waitUntil([&] { return !workspace().knowsWindow(question); },
                          "the workspace to see the question gone"));
    const quint64 beforeAgain = workspace().requestCount();
    ASSERT_TRUE(app->terminate());
    // One request for two windows: had the Find dialog been asked as well, the difference would be
    // 2.
    EXPECT_EQ(workspace().requestCount() - beforeAgain, 1U) << "one request, to the main window";
    // The two are the first terminate() and the one after the cancel; the call in between added
    // none. Waiting for the second line also gives the requests time to arrive before the zeros
    // below are checked.
    ASSERT_TRUE(waitUntil([&] { return closeRequests(*program, main) == 2; },
                          "the second request to the main window"));
    EXPECT_EQ(closeRequests(*program, find), 0U) << "a dialog is never asked to close";
    EXPECT_EQ(closeRequests(*program, question), 0U) << "the question is never closed by us";
    EXPECT_TRUE(program->isRunning());
    EXPECT_FALSE(app->isTerminated());
}

// Instances are told apart by process and not by app ID, while the two windows of the second
// process still make a single instance.
TEST_F(X11WorkspaceTest, TwoProcessesOfOneAppAreTwoInstances) {
    RunningApplicationPtr one;
    RunningApplicationPtr two;
    ASSERT_TRUE(launchApp({"--app-id", "org.example.Twice"}, &one));
    ASSERT_TRUE(
        launchApp({"--app-id", "org.example.Twice", "--windows", "2"}, &two, nullptr, nullptr, 2));
    EXPECT_NE(one, two);
    EXPECT_NE(one->processIdentifier(), two->processIdentifier());
    EXPECT_EQ(one->bundleIdentifier(), two->bundleIdentifier());
    // Two windows, one launch: the second window joins the instance and is not reported as another
    // app.
    EXPECT_EQ(reports_.launched[two.get()], 1);
    // A lower bound, because the number of reports depends on how the changes fall together.
    EXPECT_GE(reports_.listChanged, 1);
}

// `regular` is the expected isRegular() for an app whose one window is set up by the arguments.
struct RegularCase {
    const char* label;
    std::vector<std::string> arguments;
    bool regular;
};

// Each case has an app ID of its own, because the apps of earlier cases are still running when the
// next one is looked up.
TEST_F(X11WorkspaceTest, OnlyTaskbarWindowsMakeAnAppRegular) {
    const RegularCase cases[] = {
        {"untyped", {"--app-id", "org.example.Untyped"}, true},
        {"normal", {"--app-id", "org.example.Normal", "--type", "normal"}, true},
        {"skips the taskbar", {"--app-id", "org.example.Skip", "--skip-taskbar"}, false},
        {"utility", {"--app-id", "org.example.Utility", "--type", "utility"}, false},
        {"dialog", {"--app-id", "org.example.Dialog", "--type", "dialog"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        RunningApplicationPtr app;
        ASSERT_TRUE(launchApp(c.arguments, &app));
        EXPECT_EQ(app->isRegular(), c.regular);
        // Not being regular must not be confused with being hidden: the windows of the last three
        // cases are mapped all the same.
        EXPECT_FALSE(app->isHidden());
    }
}

// A type set only after the window appeared counts: in a crowd read with the desktop, whose
// windows are asked first which properties they have and then only for those, and alone,
// read in one step.
TEST_F(X11WorkspaceTest, ATypeSetOnlyAfterTheWindowAppearedCounts) {
    const struct {
        const char* label;
        const char* appId;
        size_t windows;
    } cases[] = {
        {"six windows read with the desktop", "org.example.LateTypes", 6},
        {"one window opened later", "org.example.LateType", 1},
    };
    // With six windows, a single one still taken for normal would keep the app regular. The wait
    // for the dialog type therefore ends when the change has been seen on all six.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        RunningApplicationPtr app;
        ChildProcess* program = nullptr;
        ASSERT_TRUE(launchApp({"--app-id", c.appId, "--windows", std::to_string(c.windows)}, &app,
                              &program, nullptr, c.windows));
        // The starting point: the windows have no type yet and count as normal, so the change
        // below has something to alter.
        ASSERT_TRUE(app->isRegular());
        ASSERT_TRUE(program->send("retype dialog"));
        EXPECT_TRUE(waitUntil([&] { return !app->isRegular(); }, "the dialog type to count"));
        ASSERT_TRUE(program->send("retype normal"));
        EXPECT_TRUE(waitUntil([&] { return app->isRegular(); }, "the normal type to count"));
    }
}

// Losing the last window and ending are two events: the first takes away the regular state, the
// second ends the instance and removes it from the list.
TEST_F(X11WorkspaceTest, AnInstanceWithoutWindowsStaysUntilItsProcessEnds) {
    RunningApplicationPtr app;
    ChildProcess* program = nullptr;
    ASSERT_TRUE(launchApp({"--app-id", "org.example.Unmaps"}, &app, &program));
    ASSERT_TRUE(program->send("unmap"));
    // Once the window manager has let go of the window, the next wait is purely for the workspace
    // to follow.
    ASSERT_TRUE(desktop_->waitForNoClients(*program));
    ASSERT_TRUE(waitUntil([&] { return !app->isRegular(); }, "the app to be no longer regular"));
    EXPECT_TRUE(isListed(app));
    EXPECT_FALSE(app->isTerminated());
    EXPECT_FALSE(app->terminate()) << "no window is left to take the request";

    // No window is left whose closing could announce the end, so the workspace has to notice it
    // from the process itself.
    ASSERT_TRUE(program->send("exit"));
    EXPECT_TRUE(waitUntil([&] { return app->isTerminated(); }, "the termination"));
    EXPECT_FALSE(isListed(app));
}

// Goes through three owners in turn: the first process, the windows it leaves behind, and a new
// process with the same ID. Each must be an object of its own, and the first must stay ended
// throughout.
TEST_F(X11WorkspaceTest, AnEndedProcessAndItsReusedIdNeverConfuseIt) {
    // The process that made the windows ends and leaves them to its child.
    RunningApplicationPtr app;
    ChildProcess* program = nullptr;
    ASSERT_TRUE(launchApp({"--app-id", "org.example.Orphan"}, &app, &program));
    // Kept for the last part, which asks the kernel for this same number again.
    const qint32 endedPid = app->processIdentifier();
    ASSERT_TRUE(program->send("orphan"));
    ASSERT_TRUE(waitUntil([&] { return app->isTerminated(); }, "the first process's termination"));
    EXPECT_EQ(reports_.terminated[app.get()], 1);
    RunningApplicationPtr left;
    ASSERT_TRUE(waitForApp(
        [](const RunningApplication& a) {
            // The ended instance has the same app ID, so the check for termination makes sure that
            // a different, living object is found.
            return a.bundleIdentifier() == QStringLiteral("org.example.Orphan") &&
                   !a.isTerminated();
        },
        "the windows left behind, as an instance of their own", &left));
    EXPECT_NE(left, app);
    EXPECT_EQ(left->processIdentifier(), -1) << "the id of an ended process is nobody's";
    EXPECT_TRUE(left->isRegular());
    // The request goes to the window and needs no process ID, so it can still be delivered.
    EXPECT_TRUE(left->terminate());
    // With -1 as its process ID there is no process to watch, so this instance ends with its
    // windows.
    ASSERT_TRUE(waitUntil([&] { return left->isTerminated(); },
                          "the orphan to end when its windows are gone"));

    // A new process under the ended id is a new app, never the old object. The id is free
    // once the harness reaped the first process.
    ASSERT_TRUE(waitUntil([&] { return !program->isRunning(); }, "the first process to be reaped"));
    // Linux gives the next process the number after the one in this file, if it is free. To get
    // 4321 again, 4320 is written, hence endedPid - 1.
    QFile lastPid(QStringLiteral("/proc/sys/kernel/ns_last_pid"));
    // QFile buffers the write, so a refusal by the kernel may show up at flush() and not at
    // write(). Writing here takes privileges that a test run often lacks, and then the rest is
    // skipped.
    if (!lastPid.open(QIODevice::WriteOnly) ||
        lastPid.write(QByteArray::number(endedPid - 1)) < 0 || !lastPid.flush()) {
        GTEST_SKIP() << "cannot choose the next process id here";
    }
    lastPid.close();
    RunningApplicationPtr reused;
    ChildProcess* reusing = nullptr;
    ASSERT_TRUE(launchApp({"--app-id", "org.example.Orphan"}, &reused, &reusing));
    // Any process started on the machine in the meantime takes the chosen number, which says
    // nothing about the workspace; the test is then skipped and does not fail.
    if (reusing->pid() != endedPid) {
        GTEST_SKIP() << "another process took the id first";
    }
    // The app ID and the process ID both match the first app, so the old object would be the easy
    // mistake. It must stay terminated and refuse requests while the new one is alive under the
    // same number.
    EXPECT_NE(reused, app);
    EXPECT_TRUE(app->isTerminated());
    EXPECT_FALSE(app->terminate());
    EXPECT_FALSE(reused->isTerminated());
    EXPECT_EQ(reused->processIdentifier(), endedPid);
}

// The window claims another machine as its client's host, so a process ID found for it would not
// name a process here. The app must be listed without one.
TEST_F(X11WorkspaceTest, ARemoteClientHasNoProcess) {
    RunningApplicationPtr remote;
    ChildProcess* program = nullptr;
    ASSERT_TRUE(desktop_->waitForClients(
        *(program = &desktop_->launchFixture(
              {"--app-id", "org.example.Remote", "--client-machine", "elsewhere.example"})),
        1));
    // Looked up by app ID, since the app has no process ID that could be matched with the program.
    ASSERT_TRUE(waitForApp(
        [](const RunningApplication& a) {
            return a.bundleIdentifier() == QStringLiteral("org.example.Remote");
        },
        "the remote client", &remote));
    EXPECT_EQ(remote->processIdentifier(), -1);
    // Passing -1 straight on is allowed: the queries answer "unknown" and "no children", so
    // callers need no check of their own.
    EXPECT_EQ(workspace().memoryFootprint(remote->processIdentifier()), std::nullopt);
    EXPECT_TRUE(workspace().childProcessIdentifiers(remote->processIdentifier()).isEmpty());
    // It is still asked politely, through its window, and ends when the window goes.
    EXPECT_TRUE(remote->terminate());
    EXPECT_TRUE(waitUntil([&] { return remote->isTerminated(); }, "the remote client's end"));
    EXPECT_EQ(reports_.terminated[remote.get()], 1);
}

// Runs the desktop with the X-Resource extension off, so that both the harness and the workspace
// have to rely on _NET_WM_PID.
class X11WorkspaceWithoutXResTest : public WorkspaceTest {
protected:
    TestDesktop::Options desktopOptions() const override {
        TestDesktop::Options options;
        options.xResource = false;
        return options;
    }
};

TEST_F(X11WorkspaceWithoutXResTest, NetWmPidCountsOnlyFromThisMachine) {
    // The whole test rests on this: if the server offered the extension, process IDs could come
    // from there and the fallback would go untested.
    ASSERT_FALSE(workspace().hasClientProcessQuery());
    RunningApplicationPtr local;
    ChildProcess* program = nullptr;
    ASSERT_TRUE(launchApp({"--app-id", "org.example.Local"}, &local, &program));
    EXPECT_EQ(local->processIdentifier(), program->pid());

    const struct {
        const char* label;
        std::vector<std::string> arguments;
    } untrusted[] = {
        {"another machine", {"--app-id", "org.example.Far", "--client-machine", "far.example"}},
        {"no machine named", {"--app-id", "org.example.Nameless", "--no-client-machine"}},
    };
    for (const auto& c : untrusted) {
        SCOPED_TRACE(c.label);
        // Without the extension, waitForClients() finds a program by _NET_WM_PID. That it succeeds
        // shows the property is there and right, so the -1 below must come from the missing or
        // foreign machine name.
        ChildProcess& started = desktop_->launchFixture(c.arguments);
        ASSERT_TRUE(desktop_->waitForClients(started, 1));
        // Takes the value that follows "--app-id", so that option has to stay first in each case.
        const QString id = QString::fromStdString(c.arguments[1]);
        RunningApplicationPtr app;
        ASSERT_TRUE(
            waitForApp([&](const RunningApplication& a) { return a.bundleIdentifier() == id; },
                       c.label, &app));
        EXPECT_EQ(app->processIdentifier(), -1);
    }
}

// The harness's connection belongs to the test process, so a window made on it counts as one of
// the process in which the workspace itself runs.
TEST_F(X11WorkspaceTest, LullwicksOwnProcessIsNeverActedOn) {
    // A window of this very process, as Lullwick's own settings window would be.
    xcb_connection_t* c = desktop_->connection();
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t window = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 100, 100, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    // Only WM_CLASS, as Qt's own windows have: the process alone must tell that it is ours.
    const char wmClass[] = "lullwick\0Lullwick";
    // WM_CLASS holds two strings, instance and class, each with its terminator. sizeof takes all
    // 18 bytes; a length found with strlen would stop after the first 8.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        sizeof wmClass, wmClass);
    const xcb_atom_t deleteWindow = desktop_->atom("WM_DELETE_WINDOW");
    // The window offers to take close requests, so when terminate() refuses below, a missing
    // protocol cannot be the reason.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, desktop_->atom("WM_PROTOCOLS"),
                        XCB_ATOM_ATOM, 32, 1, &deleteWindow);
    xcb_map_window(c, window);
    xcb_flush(c);

    // An unmanaged window would not be in the client list, so this is made sure of before the
    // workspace is expected to show it.
    ASSERT_TRUE(waitUntil(
        [&] {
            const auto clients = desktop_->clientList();
            return std::find(clients.begin(), clients.end(), window) != clients.end();
        },
        "the window manager to manage our own window"));
    RunningApplicationPtr own;
    ASSERT_TRUE(
        waitForApp([](const RunningApplication& a) { return a.processIdentifier() == getpid(); },
                   "Lullwick's own window", &own));
    EXPECT_EQ(own->bundleIdentifier(), workspace().ownBundleIdentifier());
    // hide() returns nothing, so the unchanged request count is the proof that neither call sent
    // anything.
    const quint64 before = workspace().requestCount();
    EXPECT_FALSE(own->terminate());
    own->hide();
    EXPECT_EQ(workspace().requestCount(), before) << "nothing may be sent to our own windows";
}

TEST_F(X11WorkspaceTest, KeepsItsInstancesWhenTheWindowManagerRestarts) {
    RunningApplicationPtr app;
    std::vector<xcb_window_t> windows;
    ASSERT_TRUE(launchApp({"--app-id", "org.example.Survivor"}, &app, nullptr, &windows));
    const auto before = workspace().runningApplications();
    // The count is remembered, because what matters is that the restart adds no launch report.
    const int launchedBefore = reports_.launched[app.get()];

    ASSERT_TRUE(desktop_->restartWindowManager());
    ASSERT_TRUE(waitUntil(
        [&] {
            const auto clients = desktop_->clientList();
            return std::find(clients.begin(), clients.end(), windows[0]) != clients.end();
        },
        "the new window manager to manage the window again"));
    // The window can be missing from the list for a while during the change, and the app need not
    // be regular in that time, so this is waited for.
    ASSERT_TRUE(waitUntil([&] { return app->isRegular(); }, "the app to be regular again"));
    // Compares the lists themselves, so an instance that was dropped and made anew under the same
    // ID would not pass.
    EXPECT_EQ(workspace().runningApplications(), before);
    EXPECT_FALSE(app->isTerminated());
    EXPECT_EQ(reports_.terminated[app.get()], 0);
    EXPECT_EQ(reports_.launched[app.get()], launchedBefore);

    // And it still follows the new one. A replacing openbox lists the old windows before it
    // takes requests for them, so the request is made again until one took; a workspace that
    // cannot ask the new window manager never gets there.
    ASSERT_TRUE(waitUntil(
        [&] {
            // The condition also acts: each round asks again while the window is not hidden, and
            // stops asking as soon as the state is seen. The state is then read afresh, because a
            // request may have taken effect in between.
            if (!desktop_->hasState(windows[0], "_NET_WM_STATE_HIDDEN")) {
                app->hide();
            }
            return desktop_->hasState(windows[0], "_NET_WM_STATE_HIDDEN");
        },
        "the new window manager to hide the window"));
    EXPECT_TRUE(waitUntil([&] { return app->isHidden(); }, "the app to read as hidden"));
}

TEST_F(X11WorkspaceTest, ALostConnectionIsReportedOnce) {
    RunningApplicationPtr app;
    // An app is listed before the connection goes, so there is an object left on which the calls
    // below can be tried.
    ASSERT_TRUE(launchApp({"--app-id", "org.example.Bystander"}, &app));
    desktop_->stopServer();
    ASSERT_TRUE(waitUntil([&] { return reports_.connectionLost > 0; }, "the connection loss"));
    EXPECT_TRUE(workspace().isConnectionLost());
    // Counted after the loss was reported; from here on, neither the requests nor the read may add
    // to it.
    const quint64 requests = workspace().requestCount();
    EXPECT_FALSE(app->terminate());
    app->hide();
    (void)workspace().runningApplications();
    // The calls above could each have noticed the broken connection and queued another report.
    // Running the event loop lets such reports arrive before they are counted.
    processEvents();
    processEvents();
    EXPECT_EQ(reports_.connectionLost, 1);
    EXPECT_EQ(workspace().requestCount(), requests);
}

// Reading the app list and its properties must be answered from what the workspace already holds,
// so that frequent polling costs the X server nothing.
TEST_F(X11WorkspaceTest, ATicksReadsSendNothing) {
    for (int i = 0; i < 3; ++i) {
        RunningApplicationPtr app;
        ASSERT_TRUE(
            launchApp({"--app-id", "org.example.Read" + std::to_string(i), "--windows", "2"}, &app,
                      nullptr, nullptr, 2));
    }
    const quint64 before = workspace().requestCount();
    int regular = 0;
    for (int tick = 0; tick < 10; ++tick) {
        for (const auto& app : workspace().runningApplications()) {
            regular += app->isRegular() ? 1 : 0;
            (void)app->bundleIdentifier();
            (void)app->localizedName();
            (void)app->isActive();
            (void)app->isHidden();
            (void)app->isTerminated();
        }
    }
    // Three regular apps over ten rounds make 30. This also shows that the loop really read the
    // apps; with an empty list the unchanged request count would mean little.
    EXPECT_EQ(regular, 30);
    EXPECT_EQ(workspace().requestCount(), before);
}

// More windows than one pass reads, each of an app of its own: the desktop is read in several
// batches, yet its apps appear together, each reported once, all with the one process.
TEST_F(X11WorkspaceTest, ADesktopOfManyWindowsAppearsAtOnce) {
    constexpr int kWindows = 300;
    // Installed, so that each names an app of its own rather than joining its process's first.
    for (int i = 0; i < kWindows; ++i) {
        installDesktopFile(QStringLiteral("org.example.Many.%1").arg(i),
                           QStringLiteral("Many %1").arg(i));
    }
    // Every window gets a number after the app ID, from org.example.Many.0 to
    // org.example.Many.299, which matches the entries installed above.
    ChildProcess& program = desktop_->launchFixture(
        {"--app-id", "org.example.Many", "--numbered", "--windows", std::to_string(kWindows)});
    // openbox places each new window among all the others: slow for hundreds.
    ASSERT_TRUE(desktop_->waitForClients(program, kWindows, nullptr, 60s));
    // Called for its effect, once the window manager lists all the windows, so that the workspace
    // meets a desktop that is already full.
    workspace();
    ASSERT_TRUE(waitUntil([&] { return workspace().runningApplications().size() == kWindows; },
                          "the workspace to list every app", 30s));
    // A set drops duplicates, so its size of 300 shows that no two apps share an ID. An app
    // without an ID would go in as an empty string and could count once at most.
    QSet<QString> ids;
    for (const RunningApplicationPtr& app : workspace().runningApplications()) {
        ids.insert(app->bundleIdentifier().value_or(QString()));
        EXPECT_EQ(app->processIdentifier(), program.pid());
        EXPECT_TRUE(app->isRegular());
        EXPECT_EQ(reports_.launched[app.get()], 1);
    }
    EXPECT_EQ(ids.size(), kWindows);
    EXPECT_TRUE(ids.contains(QStringLiteral("org.example.Many.0")));
    EXPECT_TRUE(ids.contains(QStringLiteral("org.example.Many.%1").arg(kWindows - 1)));
    EXPECT_EQ(reports_.listChanged, 1) << "one report for the whole desktop";
}

// The list of a crowded desktop is compared a block at a time: a window that goes from its
// middle, one that goes from its end and one that comes last are each told apart from the
// windows around them.
TEST_F(X11WorkspaceTest, ACrowdedListFollowsWindowsGoingAndComing) {
    constexpr int kWindows = 150;
    // Runs one past the number of windows: entry 150 is for the window that is opened at the end.
    for (int i = 0; i <= kWindows; ++i) {
        installDesktopFile(QStringLiteral("org.example.Crowd.%1").arg(i),
                           QStringLiteral("Crowd %1").arg(i));
    }
    ChildProcess& program = desktop_->launchFixture(
        {"--app-id", "org.example.Crowd", "--numbered", "--windows", std::to_string(kWindows)});
    std::vector<xcb_window_t> windows;
    ASSERT_TRUE(desktop_->waitForClients(program, kWindows, &windows, 60s));
    workspace();
    // Collects the regular apps only. An app whose window closed stays in the list as long as its
    // process runs, and here one process owns all the windows, so the plain list would not show
    // the loss.
    const auto regularIds = [&] {
        QSet<QString> ids;
        for (const RunningApplicationPtr& app : workspace().runningApplications()) {
            if (app->isRegular()) {
                ids.insert(app->bundleIdentifier().value_or(QString()));
            }
        }
        return ids;
    };
    ASSERT_TRUE(waitUntil([&] { return regularIds().size() == kWindows; },
                          "the workspace to list every app", 30s));
    // The list is in the order the windows were managed, not that of the app names: the
    // windows to close are found by their place in the list.
    const std::vector<xcb_window_t> listed = desktop_->clientList();
    // Makes sure that index 70 exists. The list may also hold more windows than the program's own.
    ASSERT_GE(listed.size(), std::size_t{kWindows});
    // One window from inside the list and its last one, the two positions the comparison has to
    // tell apart.
    const std::vector<xcb_window_t> closing{listed[70], listed.back()};
    QSet<QString> staying = regularIds();
    xcb_connection_t* c = desktop_->connection();
    // The app IDs are read from the windows while these still exist, since the position in the
    // list does not tell which numbered app a window belongs to.
    for (xcb_window_t window : closing) {
        const XcbReply<xcb_get_property_reply_t> id(xcb_get_property_reply(
            c,
            xcb_get_property(c, 0, window, desktop_->atom("_GTK_APPLICATION_ID"),
                             XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
            nullptr));
        ASSERT_NE(id, nullptr);
        // Property data has no terminating zero, so the length has to be passed along.
        staying.remove(QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(id.get())),
                                         xcb_get_property_value_length(id.get())));
    }
    // 148 are left only if both IDs were in the set and differed; otherwise the comparison below
    // would wait for the wrong apps.
    ASSERT_EQ(staying.size(), kWindows - 2);
    for (xcb_window_t window : closing) {
        // X lets one client destroy another's window, so the windows go while the program keeps
        // running and keeps the rest.
        xcb_destroy_window(c, window);
    }
    xcb_flush(c);
    // Compares the sets and not their sizes: if a neighbour had been dropped in place of a closed
    // window, the count would be right and the apps wrong.
    ASSERT_TRUE(waitUntil([&] { return regularIds() == staying; },
                          "only the closed windows' apps to be no longer regular", 30s));

    ASSERT_TRUE(program.send("open"));
    // The fixture goes on numbering where it stopped, so after windows 0 to 149 the new one is
    // number 150.
    staying.insert(QStringLiteral("org.example.Crowd.%1").arg(kWindows));
    EXPECT_TRUE(waitUntil([&] { return regularIds() == staying; }, "the new window's app", 30s));
}

// Adds up the footprints of a whole process tree and checks the sum from both sides. The first
// case has 2 children with 1 grandchild each, so 4 descendants and 16 + 4 * 8 = 48 MiB. In the
// second, three children share 32 MiB, which must count once; counting it in full for all four
// processes would give 128 MiB.
TEST_F(X11WorkspaceTest, TheMemoryOfAProcessTreeCountsEachDescendantOnce) {
    const struct {
        const char* label;
        std::vector<std::string> arguments;
        size_t descendants;
        quint64 expected;
    } cases[] = {
        {"each child writes its own",
         {"--app-id", "org.example.Tree", "--memory", "16", "--children", "2", "--grandchildren",
          "1", "--child-memory", "8"},
         4,
         (16 + 4 * 8) * kMiB},
        {"the children share the parent's",
         {"--app-id", "org.example.Shared", "--memory", "32", "--shared-memory", "--children", "3"},
         3,
         32 * kMiB},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        RunningApplicationPtr app;
        ASSERT_TRUE(launchApp(c.arguments, &app));
        std::vector<qint32> tree = {app->processIdentifier()};
        // Walks the tree level by level: children found are appended and visited in their turn.
        // The loop uses an index and reads the size anew each round, because push_back() may move
        // the vector's storage.
        for (size_t i = 0; i < tree.size(); ++i) {
            for (qint32 child : workspace().childProcessIdentifiers(tree[i])) {
                tree.push_back(child);
            }
        }
        // The extra one is the app's own process. A child that was missed or listed twice would
        // change the count before any memory is added up.
        ASSERT_EQ(tree.size(), c.descendants + 1);
        quint64 total = 0;
        for (qint32 pid : tree) {
            const auto footprint = workspace().memoryFootprint(pid);
            ASSERT_TRUE(footprint.has_value()) << pid;
            total += *footprint;
        }
        // Written memory is resident; a few MiB of libraries and heap come on top.
        EXPECT_GE(total, c.expected * 95 / 100) << total / kMiB << " MiB";
        // For 48 MiB the total must lie between 45.6 and 60 MiB, for the shared 32 MiB between
        // 30.4 and 44. The upper bound is what catches shared memory counted more than once.
        EXPECT_LE(total, c.expected + 12 * kMiB) << total / kMiB << " MiB";
    }
}

} // namespace
} // namespace lullwick::test
