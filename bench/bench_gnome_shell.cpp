// SPDX-License-Identifier: GPL-3.0-or-later
// Lullwick's GNOME Shell extension in a private headless GNOME Shell holding 200 windows: what
// one List costs, answered by the shell and read by the caller. Started on its own, the program
// runs itself again inside the session (tests/gnome/harness/run-in-gnome-shell).

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr int kWindows = 200;

QDBusMessage list() {
    const QDBusMessage message = QDBusMessage::createMethodCall(
        QStringLiteral("app.lullwick.Shell"), QStringLiteral("/app/lullwick/Shell"),
        QStringLiteral("app.lullwick.Shell.Windows1"), QStringLiteral("List"));
    return QDBusConnection::sessionBus().call(message, QDBus::Block, 20000);
}

int countWindows(const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 2) {
        return -1;
    }
    const QDBusArgument windows = reply.arguments().at(1).value<QDBusArgument>();
    int count = 0;
    windows.beginArray();
    while (!windows.atEnd()) {
        quint64 id = 0;
        qint32 pid = 0;
        QString appId, gtkId, sandboxId, title, type;
        quint64 parent = 0;
        bool skip = false, minimized = false, focused = false, closeable = false;
        windows.beginStructure();
        windows >> id >> pid >> appId >> gtkId >> sandboxId >> title >> type >> parent >> skip >>
            minimized >> focused >> closeable;
        windows.endStructure();
        ++count;
    }
    windows.endArray();
    return count;
}

void BM_ExtensionList(benchmark::State& state) {
    int windows = 0;
    for (auto _ : state) {
        windows = countWindows(list());
    }
    if (windows < kWindows) {
        state.SkipWithError("the extension did not list the windows");
    }
    state.counters["windows"] = windows;
}
BENCHMARK(BM_ExtensionList)->Unit(benchmark::kMillisecond)->MinTime(2.0);

quint64 firstWindow(const QDBusMessage& reply) {
    const QDBusArgument windows = reply.arguments().at(1).value<QDBusArgument>();
    quint64 id = 0;
    windows.beginArray();
    windows.beginStructure();
    windows >> id;
    return id;
}

QDBusMessage request(const QString& method, quint64 window) {
    QDBusMessage message = QDBusMessage::createMethodCall(
        QStringLiteral("app.lullwick.Shell"), QStringLiteral("/app/lullwick/Shell"),
        QStringLiteral("app.lullwick.Shell.Windows1"), method);
    message << window;
    return QDBusConnection::sessionBus().call(message, QDBus::Block, 20000);
}

// A window changed since the last List: the answer is built anew from the kept records. The
// Minimize or Activate call before it is not counted, but the List waits behind the shell's
// redraw of that change (in software on a headless machine), which is most of the figure.
void BM_ExtensionListAfterAChange(benchmark::State& state) {
    const quint64 window = firstWindow(list());
    bool minimize = true;
    int windows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        request(minimize ? QStringLiteral("Minimize") : QStringLiteral("Activate"), window);
        minimize = !minimize;
        state.ResumeTiming();
        windows = countWindows(list());
    }
    if (windows < kWindows) {
        state.SkipWithError("the extension did not list the windows");
    }
    state.counters["windows"] = windows;
}
BENCHMARK(BM_ExtensionListAfterAChange)->Unit(benchmark::kMillisecond)->MinTime(2.0);

pid_t startWindows() {
    std::vector<std::string> args{"gjs", LULLWICK_BENCH_MANY_WINDOWS, std::to_string(kWindows)};
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, "gjs", nullptr, nullptr, argv.data(), environ) != 0) {
        return -1;
    }
    return pid;
}

// Runs the benchmarks once the shell lists every window; false when it never does.
bool runInSession(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const pid_t windows = startWindows();
    if (windows <= 0) {
        std::fputs("could not start gjs\n", stderr);
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    int listed = 0;
    while ((listed = countWindows(list())) < kWindows &&
           std::chrono::steady_clock::now() < deadline) {
        // Waits for the windows with the bus, not a fixed time: each List is one round trip.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // The shell places and draws 200 new windows for a while (in software here), and a call
    // waits behind each frame; the figures are taken once the window list stays still.
    quint64 serial = 0;
    auto stillSince = std::chrono::steady_clock::now();
    while (listed >= kWindows && std::chrono::steady_clock::now() < deadline &&
           std::chrono::steady_clock::now() - stillSince < std::chrono::seconds(2)) {
        const QDBusMessage reply = list();
        const quint64 now = reply.arguments().value(0).toULongLong();
        if (now != serial) {
            serial = now;
            stillSince = std::chrono::steady_clock::now();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    bool ok = listed >= kWindows;
    if (!ok) {
        std::fprintf(stderr, "the extension listed %d of %d windows\n", listed, kWindows);
    } else {
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    kill(windows, SIGTERM);
    waitpid(windows, nullptr, 0);
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    if (std::getenv("LULLWICK_GNOME_SHELL_PID") != nullptr) {
        return runInSession(argc, argv) ? 0 : 1;
    }
    char* self = realpath("/proc/self/exe", nullptr);
    if (self == nullptr) {
        std::perror("/proc/self/exe");
        return 1;
    }
    std::vector<std::string> args{LULLWICK_BENCH_GNOME_RUN, "--extension",
                                  LULLWICK_BENCH_GNOME_EXTENSION, "--", self};
    std::free(self);
    for (int i = 1; i < argc; ++i) {
        args.emplace_back(argv[i]);
    }
    std::vector<char*> pointers;
    for (std::string& a : args) {
        pointers.push_back(a.data());
    }
    pointers.push_back(nullptr);
    execv(pointers.front(), pointers.data());
    std::perror("run-in-gnome-shell");
    return 1;
}
