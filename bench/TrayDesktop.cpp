// SPDX-License-Identifier: GPL-3.0-or-later
#include "TrayDesktop.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <thread>

namespace lullwick::test {

namespace {

// Sets up a throwaway X desktop with a panel tray, starts programs in it and measures how soon
// their icons dock and what CPU time and wake-ups they cost. The constructor writes the app
// folders and panel config, starts the panel and waits for its tray, ending the run if a step
// fails. One X connection, watch_, then carries the root window's events to both the docking wait
// and the quiet wait. The process figures come from /proc instead: cumulative counters are sampled
// twice and subtracted, and the tick measurements build on those differences.
constexpr const char* kPanelConfig = R"(panel_items = S
panel_position = bottom center horizontal
panel_size = 100% 30
systray_padding = 4 2 4
systray_icon_size = 22
)";

// A desktop file as distributions ship them: a name in many languages, a comment, actions.
QByteArray desktopFile(int index) {
    // The index goes into the name, command and window class, so no two generated apps look alike
    // to a reader that matches on them.
    QByteArray text =
        "[Desktop Entry]\nType=Application\nName=Bench App " + QByteArray::number(index) + "\n";
    // Sixteen languages with two keys each add 32 lines that a parser has to step over or choose
    // from, which is much of the cost of reading a real desktop file.
    for (const char* language : {"de", "fr", "es", "it", "ja", "pt_BR", "ru", "zh_CN", "nl", "pl",
                                 "sv", "tr", "uk", "cs", "fi", "ko"}) {
        text += QByteArray("Name[") + language + "]=Bench App " + QByteArray::number(index) + " " +
                language + "\n";
        text += QByteArray("Comment[") + language + "]=Does bench things, number " +
                QByteArray::number(index) + "\n";
    }
    // The action group repeats Name and Exec under a second header, so a reader must keep the
    // groups apart to get the app's own values.
    text += "Comment=Does bench things\nExec=bench-app-" + QByteArray::number(index) +
            " %U\nIcon=bench-app\nTerminal=false\nCategories=Utility;\nStartupWMClass=BenchApp" +
            QByteArray::number(index) + "\nActions=new-window;\n\n[Desktop Action new-window]\n" +
            "Name=New Window\nExec=bench-app-" + QByteArray::number(index) + " --new-window\n";
    return text;
}

// Finds the first occurrence of the name and parses the whole number after the next colon; strtol
// skips the padding between them. A missing name gives 0, which is also what the empty text of a
// vanished thread yields.
long fieldOf(const std::string& text, const std::string& name) {
    const std::size_t at = text.find(name);
    if (at == std::string::npos) {
        return 0;
    }
    const std::size_t colon = text.find(':', at);
    return std::strtol(text.c_str() + colon + 1, nullptr, 10);
}

// The scheduler file gives run time in milliseconds, hence the division: "se.sum_exec_runtime :
// 12.5" becomes 0.0125 seconds.
double secondsOf(const std::string& text, const std::string& name) {
    const std::size_t at = text.find(name);
    if (at == std::string::npos) {
        return 0;
    }
    const std::size_t colon = text.find(':', at);
    return std::strtod(text.c_str() + colon + 1, nullptr) / 1000.0;
}

// A file that cannot be opened gives an empty string, not an error. A thread may end between
// listing its folder and reading it, and then it simply counts as zero.
std::string fileText(const QString& path) {
    std::ifstream in(path.toStdString());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

// Walks the process's task folder and adds up its threads, keeping the figures by thread ID as
// well so that operator- can match them later. A process that is gone has no folder and gives all
// zeros. The threads are read one after another, so the result is not one single instant.
ProcessUse ProcessUse::of(pid_t pid) {
    ProcessUse use;
    QDirIterator tasks(QStringLiteral("/proc/%1/task").arg(pid), QDir::Dirs | QDir::NoDotAndDotDot);
    while (tasks.hasNext()) {
        const QString task = tasks.next();
        const std::string sched = fileText(task + QStringLiteral("/sched"));
        const Thread thread{secondsOf(sched, "se.sum_exec_runtime"),
                            fieldOf(sched, "nr_voluntary_switches")};
        use.threads[static_cast<pid_t>(QFileInfo(task).fileName().toInt())] = thread;
        use.cpu += thread.cpu;
        use.wakeups += thread.wakeups;
    }
    return use;
}

// Sums three lines of smaps_rollup by exact name. Plain "Pss:" is left out because it also
// includes the process's share of file-backed pages such as libraries. The header line matches
// none of the names, and an unreadable file gives 0.
double ProcessUse::ownMemoryKb(pid_t pid) {
    std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string line;
    double kb = 0;
    while (std::getline(rollup, line)) {
        std::istringstream fields(line);
        std::string name;
        double value = 0;
        fields >> name >> value;
        if (name == "Pss_Anon:" || name == "Pss_Shmem:" || name == "SwapPss:") {
            kb += value;
        }
    }
    return kb;
}

// Subtracts thread by thread, not total from total, since a thread that ended would otherwise pull
// the difference down. A thread going from 0.5 to 0.7 s beside a new one at 0.1 s gives 0.3 s. The
// result carries totals but no thread map, so it cannot serve as an operand of another
// subtraction.
ProcessUse ProcessUse::operator-(const ProcessUse& before) const {
    ProcessUse since;
    for (const auto& [tid, now] : threads) {
        const auto earlier = before.threads.find(tid);
        const Thread start = earlier != before.threads.end() ? earlier->second : Thread{};
        since.cpu += now.cpu - start.cpu;
        since.wakeups += now.wakeups - start.wakeups;
    }
    return since;
}

bool TrayDesktop::writeInstalledApps(const QString& applications, int count) {
    // The result is not checked here: if the folder is missing, opening the first file in it fails
    // and false is returned.
    QDir().mkpath(applications);
    for (int i = 0; i < count; ++i) {
        QFile out(QStringLiteral("%1/org.bench.App%2.desktop").arg(applications).arg(i));
        if (!out.open(QIODevice::WriteOnly) || out.write(desktopFile(i)) < 0) {
            return false;
        }
    }
    return true;
}

TrayDesktop::TrayDesktop(int entries) {
    if (!desktop_.isUp() || !folder_.isValid()) {
        std::fprintf(stderr, "the desktop did not start: %s\n", desktop_.isUp().message());
        std::exit(1);
    }
    // Both folders are written up front so that setTypicalApps can switch between launches without
    // touching the disk. With 1000 entries they hold 1000 and 200 files; with 50 entries both hold
    // the same 50.
    for (const auto& [share, count] :
         {std::pair{QStringLiteral("share"), entries},
          std::pair{QStringLiteral("share-typical"), std::min(entries, typicalEntries)}}) {
        if (!writeInstalledApps(folder_.filePath(share + QStringLiteral("/applications")), count)) {
            std::fprintf(stderr, "cannot write the desktop files\n");
            std::exit(1);
        }
    }
    QFile config(folder_.filePath(QStringLiteral("tint2rc")));
    if (!config.open(QIODevice::WriteOnly) || config.write(kPanelConfig) < 0) {
        std::fprintf(stderr, "cannot write the panel config\n");
        std::exit(1);
    }
    // Closing flushes the buffered text, so the panel finds the whole configuration when it opens
    // the file by name.
    config.close();
    panel_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"tint2", "-c", config.fileName().toStdString()},
        std::vector<std::string>{"DISPLAY=" + desktop_.display()}, -1,
        folder_.filePath(QStringLiteral("tint2.log")).toStdString());
    // The tray is awaited before the constructor returns, because launchUntilDocked recognises a
    // docking by the panelClient_ that this wait finds.
    watch_ = desktop_.connect();
    if (watch_ == nullptr || !waitForTray()) {
        std::fprintf(stderr, "the panel's tray did not come up\n");
        std::exit(1);
    }
}

bool TrayDesktop::waitForTray() {
    xcb_connection_t* c = watch_.get();
    // The X server gives each client a range of IDs, and this mask covers the bits the client
    // picks itself. Clearing them leaves the part that names the client: with a mask of 0x1fffff,
    // window 0x600003 belongs to client 0x600000.
    resourceMask_ = xcb_get_setup(c)->resource_id_mask;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // Windows that leave the root for the panel's tray: the icons being docked.
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
    // Setting the mask replaces whatever this connection had selected on the root, so both kinds
    // of event must be asked for together. The property changes serve waitUntilDesktopQuiet.
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    const xcb_atom_t selection = desktop_.atom("_NET_SYSTEM_TRAY_S0");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        // A tray announces itself by owning this selection, so an owner means icons can dock. A
        // failed request gives a null reply, which is treated like no owner and tried again after
        // 20 ms, for up to 10 seconds.
        xcb_get_selection_owner_reply_t* owner =
            xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
        const xcb_window_t window = owner != nullptr ? owner->owner : XCB_NONE;
        std::free(owner);
        if (window != XCB_NONE) {
            panelClient_ = window & ~resourceMask_;
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

std::string TrayDesktop::freshHome() {
    // The counter gives home0, home1 and so on, so a later run never finds settings or caches left
    // by an earlier one.
    const QString home = folder_.filePath(QStringLiteral("home%1").arg(homes_++));
    QDir().mkpath(home);
    // It is the runtime folder too, which must be the user's alone.
    QFile::setPermissions(home, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return home.toStdString();
}

// Settings, data, cache and runtime files are all pointed into the given home, so passing the same
// home again makes a second run and a fresh one a first run. The app folder is picked from
// typicalApps_ at this moment, so changing it does not affect programs already started.
std::vector<std::string> TrayDesktop::environment(const std::string& home) const {
    return {"DISPLAY=" + desktop_.display(),
            "HOME=" + home,
            "XDG_CONFIG_HOME=" + home + "/.config",
            "XDG_DATA_HOME=" + home + "/.local/share",
            "XDG_CACHE_HOME=" + home + "/.cache",
            "XDG_RUNTIME_DIR=" + home,
            "XDG_DATA_DIRS=" + folder_
                                   .filePath(typicalApps_ ? QStringLiteral("share-typical")
                                                          : QStringLiteral("share"))
                                   .toStdString(),
            "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent",
            "QT_QPA_PLATFORM=xcb",
            "XAUTHORITY=/nonexistent"};
}

std::unique_ptr<ChildProcess> TrayDesktop::launch(const std::vector<std::string>& argv,
                                                  const std::string& home) {
    return std::make_unique<ChildProcess>(argv, environment(home), -1, home + "/stderr.log");
}

// The caller gets the process through `started` even when no icon came, and so decides how long it
// lives.
std::optional<double> TrayDesktop::launchUntilDocked(const std::vector<std::string>& argv,
                                                     const std::string& home,
                                                     std::unique_ptr<ChildProcess>& started) {
    xcb_connection_t* c = watch_.get();
    // Dockings of earlier runs are of no interest.
    while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
        std::free(event);
    }
    // The clock starts before the launch, so creating the process is part of the measured time.
    const auto start = std::chrono::steady_clock::now();
    started = launch(argv, home);
    const auto deadline = start + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            // The top bit only marks events sent by another client, so it is masked off before
            // comparing types. The event's other fields are read as a reparenting only once the
            // type matches.
            const bool reparent = (event->response_type & 0x7f) == XCB_REPARENT_NOTIFY;
            const auto* notify = reinterpret_cast<xcb_reparent_notify_event_t*>(event);
            // A docked icon is a window of some other client whose new parent belongs to the
            // panel. The window manager reparents windows too, into frames of its own, and the
            // parent test rules those out; the second test rules out the panel moving its own
            // windows.
            const bool docked = reparent && (notify->parent & ~resourceMask_) == panelClient_ &&
                                (notify->window & ~resourceMask_) != panelClient_;
            std::free(event);
            if (docked) {
                return std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
                    .count();
            }
        }
        // Polling comes after the queue is emptied, because events the library has already read no
        // longer make the socket readable. The 50 ms limit lets the deadline be checked when
        // nothing arrives.
        pollfd entry{xcb_get_file_descriptor(c), POLLIN, 0};
        poll(&entry, 1, 50);
    }
    return std::nullopt;
}

void TrayDesktop::waitUntilDesktopQuiet(std::chrono::milliseconds quiet,
                                        std::chrono::milliseconds deadline) {
    xcb_connection_t* c = watch_.get();
    const auto end = std::chrono::steady_clock::now() + deadline;
    // Counting from the call means at least `quiet` passes before it returns, even on a still
    // desktop. Older property events still queued count as a change now, which can only lengthen
    // the wait. Reaching the deadline returns just the same, with no sign to the caller.
    auto lastChange = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() < end) {
        bool changed = false;
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            changed = changed || (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY;
            std::free(event);
        }
        const auto now = std::chrono::steady_clock::now();
        if (changed) {
            lastChange = now;
        } else if (now - lastChange >= quiet) {
            return;
        }
        pollfd entry{xcb_get_file_descriptor(c), POLLIN, 0};
        poll(&entry, 1, 50);
    }
}

void TrayDesktop::waitUntilIdle(const std::vector<pid_t>& pids, std::chrono::milliseconds quiet,
                                std::chrono::milliseconds deadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    auto total = [&] {
        long sum = 0;
        for (pid_t pid : pids) {
            sum += ProcessUse::of(pid).wakeups;
        }
        return sum;
    };
    long last = total();
    auto lastChange = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const long now = total();
        // Any difference counts as activity, including a drop, which happens when a thread ends
        // and takes its count out of the sum.
        if (now != last) {
            last = now;
            lastChange = std::chrono::steady_clock::now();
        } else if (std::chrono::steady_clock::now() - lastChange >= quiet) {
            return;
        }
    }
}

// `rounds` and `ticks` must both be at least 1: the figures divide by ticks, and the middle,
// lowest and highest need a value to choose from.
std::map<std::string, double> TrayDesktop::tickFigures(pid_t lullwick, pid_t silent, pid_t timer,
                                                       pid_t ticking, int rounds, int ticks) {
    std::map<std::string, std::vector<double>> perRound;
    for (int round = 0; round < rounds; ++round) {
        ProcessUse f;
        // The order here fixes the indices below. Lullwick comes first because the silent program
        // is measured over the first one's window, which makes the two directly comparable.
        const std::vector<ProcessUse> used =
            overOwnTicks({lullwick, timer, ticking}, silent, ticks, f);
        const ProcessUse& l = used[0];
        const ProcessUse& t = used[1];
        const ProcessUse& k = used[2];
        // Turns seconds over the whole window into microseconds per tick: 0.0012 s over 4 ticks is
        // 300.
        const double perTick = 1e6 / ticks;
        perRound["tick_cpu_us_above_floor"].push_back((l.cpu - f.cpu) * perTick);
        perRound["tick_cpu_us_above_timer_floor"].push_back((l.cpu - t.cpu) * perTick);
        perRound["tick_cpu_us_above_ticking_floor"].push_back((l.cpu - k.cpu) * perTick);
        perRound["timer_floor_tick_cpu_us_above_floor"].push_back((t.cpu - f.cpu) * perTick);
        perRound["ticking_floor_tick_cpu_us_above_floor"].push_back((k.cpu - f.cpu) * perTick);
        perRound["tick_wakeups"].push_back(static_cast<double>(l.wakeups) / ticks);
        perRound["timer_floor_wakeups_per_tick"].push_back(static_cast<double>(t.wakeups) / ticks);
        perRound["floor_wakeups_per_tick"].push_back(static_cast<double>(f.wakeups) / ticks);
    }
    std::map<std::string, double> figures;
    for (const auto& [name, values] : perRound) {
        // The middle is taken for each figure separately, so two figures may come from different
        // rounds and need not add up exactly.
        figures[name] = middle(values);
    }
    const std::vector<double>& aboveTimer = perRound["tick_cpu_us_above_timer_floor"];
    figures["above_timer_floor_lowest"] = *std::min_element(aboveTimer.begin(), aboveTimer.end());
    figures["above_timer_floor_highest"] = *std::max_element(aboveTimer.begin(), aboveTimer.end());
    return figures;
}

// Takes its own copy, so sorting leaves the caller's order alone. An even count gives the upper of
// the two middle values: for four values, the third smallest.
double TrayDesktop::middle(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::vector<ProcessUse> TrayDesktop::overOwnTicks(const std::vector<pid_t>& ticking, pid_t silent,
                                                  int ticks, ProcessUse& silentUse) {
    struct Window {
        long wakeups = 0;
        bool started = false;
        bool ended = false;
        ProcessUse start;
        std::chrono::steady_clock::time_point end;
    };
    // The extra 7.5 seconds is half a timer period. For 4 ticks the window lasts 67.5 s: ticks
    // fall near 15, 30, 45 and 60 s after the start, and the next, near 75 s, stays well outside.
    const auto length = std::chrono::seconds(15 * ticks) + std::chrono::milliseconds(7500);
    // Leaves 30 seconds, two timer periods, for a first wake-up, plus the full window that follows
    // it.
    const auto giveUpAt = std::chrono::steady_clock::now() + std::chrono::seconds(30) + length;
    std::vector<Window> windows(ticking.size());
    for (std::size_t i = 0; i < ticking.size(); ++i) {
        windows[i].wakeups = ProcessUse::of(ticking[i]).wakeups;
    }
    std::vector<ProcessUse> used(ticking.size());
    ProcessUse silentStart;
    std::size_t left = ticking.size();
    while (left > 0 && std::chrono::steady_clock::now() < giveUpAt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        for (std::size_t i = 0; i < ticking.size(); ++i) {
            Window& w = windows[i];
            if (w.ended) {
                continue;
            }
            const ProcessUse now = ProcessUse::of(ticking[i]);
            // The programs' timers are not in step, so each window opens at its own program's
            // first new wake-up. That count rises when a thread goes back to waiting, so the tick
            // that opens the window has mostly been paid for before the start figures.
            if (!w.started && now.wakeups != w.wakeups) {
                w.started = true;
                w.start = now;
                w.end = std::chrono::steady_clock::now() + length;
                if (i == 0) {
                    silentStart = ProcessUse::of(silent);
                }
            } else if (w.started && std::chrono::steady_clock::now() >= w.end) {
                // An ended window is skipped from here on, so its result stays fixed and `left`
                // drops once per program. Results keep the order of `ticking`, whichever window
                // ends first.
                w.ended = true;
                used[i] = now - w.start;
                if (i == 0) {
                    silentUse = ProcessUse::of(silent) - silentStart;
                }
                --left;
            }
        }
    }
    // Ends the run here, since the entries still missing would otherwise read as programs that
    // used nothing.
    if (left > 0) {
        std::fprintf(stderr, "a ticking program did not wake within a tick\n");
        std::exit(1);
    }
    return used;
}

} // namespace lullwick::test
