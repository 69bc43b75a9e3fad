// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/workspace/process/ProcessReader.h"

#include <QFile>
#include <QSet>
#include <benchmark/benchmark.h>
#include <cstring>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace lullwick;

namespace {

constexpr quint64 mib = 1024 * 1024;

/// Blocks until the control pipe is closed, then waits for its own children.
[[noreturn]] void waitForEnd(int control, const std::vector<pid_t>& children) {
    char byte;
    // Nothing is ever written to this pipe. The read blocks while a write end is open and returns
    // 0 once the last one is closed, which reaches all waiting processes at once.
    while (::read(control, &byte, 1) > 0) {
    }
    // Processes without children leave first and each parent after its own, so once the root has
    // been reaped the whole tree is gone.
    for (const pid_t child : children) {
        ::waitpid(child, nullptr, 0);
    }
    ::_exit(0);
}

/// Forks `count` processes below the calling one as a tree of up to `fanOut` children each;
/// every process writes its pid to `ready` once it runs. Returns the direct children.
std::vector<pid_t> spawnTree(int count, int fanOut, int ready, int control) {
    std::vector<pid_t> children;
    int left = count;
    for (int i = 0; i < fanOut && left > 0; ++i) {
        // Shares what is left among the remaining slots, rounded up; a share includes the child
        // itself. With 499 left and a fan-out of 8, the first is (499 + 7) / 8 = 63, and the eight
        // come to three of 63 and five of 62.
        const int subtree = (left + (fanOut - i) - 1) / (fanOut - i);
        left -= subtree;
        const pid_t child = ::fork();
        if (child == 0) {
            // A pid is far smaller than PIPE_BUF, so writes from many processes at once are not
            // mixed within the pipe.
            const pid_t self = ::getpid();
            (void)!::write(ready, &self, sizeof self);
            // One less, as the child counts towards its own subtree. At 0 the loop is not entered,
            // which ends the recursion.
            const auto grandchildren = spawnTree(subtree - 1, fanOut, ready, control);
            ::close(ready);
            // Does not return, so a child never goes on with its parent's loop and forks siblings
            // of its own.
            waitForEnd(control, grandchildren);
        }
        children.push_back(child);
    }
    return children;
}

/// A tree of sleeping processes below one root that lives until the object is destroyed.
/// The root holds `heldBytes` of written memory, forked before its children so they share it.
class ProcessTree {
public:
    // `count` includes the root. Two pipes tie the tree to this object: `ready` carries the pids
    // up, and `control` keeps the processes alive for as long as its write end is open here.
    ProcessTree(int count, int fanOut, quint64 heldBytes) {
        int ready[2];
        int control[2];
        if (::pipe(ready) != 0 || ::pipe(control) != 0) {
            return;
        }
        root_ = ::fork();
        if (root_ == 0) {
            ::close(ready[0]);
            ::close(control[1]);
            if (heldBytes > 0) {
                void* held = ::mmap(nullptr, heldBytes, PROT_READ | PROT_WRITE,
                                    MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
                // Leaving before the pid is written gives the parent an empty pids() list.
                if (held == MAP_FAILED) {
                    ::_exit(1);
                }
                // Writing is what makes the pages resident; a mapping that was never touched would
                // add nothing to the footprint.
                std::memset(held, 0x5a, heldBytes);
            }
            const pid_t self = ::getpid();
            (void)!::write(ready[1], &self, sizeof self);
            const auto children = spawnTree(count - 1, fanOut, ready[1], control[0]);
            ::close(ready[1]);
            waitForEnd(control[0], children);
        }
        ::close(ready[1]);
        ::close(control[0]);
        control_ = control[1];
        pid_t pid;
        // Ends at end of file, when no process holds the write end any more. Each closes its copy
        // only after forking its own children, so the constructor returns with the tree complete.
        // The parent's copy has to be closed first, or this would wait forever.
        while (::read(ready[0], &pid, sizeof pid) == sizeof pid) {
            pids_.append(pid);
        }
        ::close(ready[0]);
    }
    // The order matters: closing the last write end releases the tree, and only then can the wait
    // for the root finish.
    ~ProcessTree() {
        ::close(control_);
        ::waitpid(root_, nullptr, 0);
    }
    // A copy would close the same descriptor and reap the same root a second time.
    ProcessTree(const ProcessTree&) = delete;
    ProcessTree& operator=(const ProcessTree&) = delete;

    qint32 root() const { return root_; }
    const QList<qint32>& pids() const { return pids_; }

private:
    pid_t root_ = -1;
    int control_ = -1;
    QList<qint32> pids_;
};

struct Estimate {
    quint64 bytes = 0;
    int processes = 0;
};

/// The engine's estimate: every process of the tree once, its footprint summed.
Estimate estimate(qint32 root,
                  QList<qint32> (*children)(qint32) = &ProcessReader::childProcessIdentifiers) {
    Estimate result;
    // Guards against a pid being listed twice, which would count its memory and its subtree again.
    QSet<qint32> seen{root};
    QList<qint32> queue{root};
    while (!queue.isEmpty()) {
        const qint32 pid = queue.takeFirst();
        // A process without a readable footprint adds 0 bytes but still counts in `processes`.
        result.bytes += ProcessReader::memoryFootprint(pid).value_or(0);
        ++result.processes;
        // The lookup is a parameter so that the scan benchmark can run the same walk with another
        // way of finding children.
        for (const qint32 child : children(pid)) {
            if (!seen.contains(child)) {
                seen.insert(child);
                queue.append(child);
            }
        }
    }
    return result;
}

/// A "Name:  N kB" figure of a /proc file, in bytes.
quint64 procField(qint32 pid, const char* file, const QByteArray& name) {
    QFile f(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1StringView(file)));
    if (!f.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : f.readAll().split('\n')) {
        // The colon makes the whole name match, not just the start of a longer one.
        if (line.startsWith(name + ':')) {
            // "VmRSS:   1234 kB" is cut after the colon and trimmed to "1234 kB"; the first word
            // times 1024 gives 1263616. Text that is no number gives 0, as does a missing line or
            // file.
            return line.mid(name.size() + 1).trimmed().split(' ').value(0).toULongLong() * 1024;
        }
    }
    return 0;
}

void BM_MemoryOf500ProcessTree(benchmark::State& state) {
    const ProcessTree tree(500, 8, 0);
    if (tree.pids().size() != 500) {
        state.SkipWithError("could not start 500 processes");
        return;
    }
    Estimate last;
    for (auto _ : state) {
        last = estimate(tree.root());
        benchmark::DoNotOptimize(last.bytes);
    }
    state.counters["processes"] = last.processes;
    state.counters["estimate_MiB"] = static_cast<double>(last.bytes) / mib;
}
BENCHMARK(BM_MemoryOf500ProcessTree)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same walk on a kernel without /proc/PID/task/*/children: a scan of /proc per process.
void BM_MemoryOf500ProcessTreeByScan(benchmark::State& state) {
    const ProcessTree tree(500, 8, 0);
    Estimate last;
    for (auto _ : state) {
        last = estimate(tree.root(), &ProcessReader::childProcessIdentifiersByScan);
        benchmark::DoNotOptimize(last.bytes);
    }
    state.counters["processes"] = last.processes;
}
BENCHMARK(BM_MemoryOf500ProcessTreeByScan)->Unit(benchmark::kMillisecond)->UseRealTime();

// The pids are known from the start, so the gap to BM_MemoryOf500ProcessTree is the cost of
// finding the children.
void BM_FootprintOnlyOf500Processes(benchmark::State& state) {
    const ProcessTree tree(500, 8, 0);
    quint64 total = 0;
    for (auto _ : state) {
        total = 0;
        for (const qint32 pid : tree.pids()) {
            total += ProcessReader::memoryFootprint(pid).value_or(0);
        }
        benchmark::DoNotOptimize(total);
    }
    state.counters["processes"] = static_cast<double>(tree.pids().size());
}
BENCHMARK(BM_FootprintOnlyOf500Processes)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EstimateOfSharedCopyOnWriteMemory(benchmark::State& state) {
    constexpr quint64 held = 256 * mib;
    // The root and 8 children directly below it: each of the 8 slots gets a share of 1.
    const ProcessTree tree(9, 8, held);
    if (tree.pids().size() != 9) {
        state.SkipWithError("could not start the parent and its 8 children");
        return;
    }
    Estimate last;
    for (auto _ : state) {
        last = estimate(tree.root());
        benchmark::DoNotOptimize(last.bytes);
    }
    // The true figure: the held block once, plus the pages each process holds alone.
    quint64 own = 0;
    quint64 rss = 0;
    for (const qint32 pid : tree.pids()) {
        // Pages of the held block are mapped by several processes and so are not private; `own`
        // leaves them out, and `held` adds them once.
        own += procField(pid, "smaps_rollup", "Private_Dirty");
        // The resident size counts shared pages in every process, so the block alone can add up to
        // 9 x 256 = 2304 MiB to this sum.
        rss += procField(pid, "status", "VmRSS");
    }
    const double truth = static_cast<double>(held + own);
    state.counters["processes"] = last.processes;
    state.counters["estimate_MiB"] = static_cast<double>(last.bytes) / mib;
    state.counters["true_MiB"] = truth / mib;
    // Signed: above zero when the estimate is too high. An estimate of 273 MiB against a true 260
    // gives 5.
    state.counters["error_pct"] = (static_cast<double>(last.bytes) - truth) / truth * 100;
    state.counters["rss_sum_MiB"] = static_cast<double>(rss) / mib;
}
BENCHMARK(BM_EstimateOfSharedCopyOnWriteMemory)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
