// SPDX-License-Identifier: GPL-3.0-or-later
// The cost of one look for a command running in an app's terminals, which a tick takes for each
// app that is due or was seen running one: a walk of the app's process tree in /proc.
#include "monitor/workspace/process/ProcTerminalJobs.h"

#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace lullwick;

namespace {

/// One root with `count - 1` children below it, none with a terminal, so every look walks
/// the whole tree; all live until the object is destroyed.
class FlatTree {
public:
    explicit FlatTree(int count) {
        int ready[2];
        if (::pipe(ready) != 0 || ::pipe(control_) != 0) {
            return;
        }
        root_ = ::fork();
        if (root_ == 0) {
            ::close(ready[0]);
            ::close(control_[1]);
            std::vector<pid_t> children;
            for (int i = 1; i < count; ++i) {
                const pid_t child = ::fork();
                if (child == 0) {
                    ::close(ready[1]);
                    char byte;
                    while (::read(control_[0], &byte, 1) > 0) {
                    }
                    ::_exit(0);
                }
                children.push_back(child);
            }
            const char one = 1;
            (void)!::write(ready[1], &one, 1);
            char byte;
            while (::read(control_[0], &byte, 1) > 0) {
            }
            for (const pid_t child : children) {
                ::waitpid(child, nullptr, 0);
            }
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(control_[0]);
        char byte;
        (void)!::read(ready[0], &byte, 1);
        ::close(ready[0]);
    }
    FlatTree(const FlatTree&) = delete;
    FlatTree& operator=(const FlatTree&) = delete;
    ~FlatTree() {
        ::close(control_[1]);
        if (root_ > 0) {
            ::waitpid(root_, nullptr, 0);
        }
    }
    qint32 root() const { return root_; }

private:
    pid_t root_ = -1;
    int control_[2] = {-1, -1};
};

void BM_RunsCommand(benchmark::State& state) {
    const FlatTree tree(static_cast<int>(state.range(0)));
    const ProcTerminalJobs jobs;
    for (auto _ : state) {
        benchmark::DoNotOptimize(jobs.runsCommand({tree.root()}));
    }
    state.SetLabel("processes in the app's tree");
}
BENCHMARK(BM_RunsCommand)->Arg(1)->Arg(10)->Arg(100)->Arg(500)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
