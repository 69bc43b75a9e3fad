// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/workspace/process/ProcessReader.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace lullwick;

namespace {

// Checks that ProcessReader finds a process's memory use and its child processes, against real
// forked processes and against sample texts. HeldProcess builds a small process tree with a known
// amount of written memory: one pipe brings the children's ids to the test, the other keeps the
// tree alive until its write end closes. The constructor returns after the memory is written and
// the children are forked, so the tests can measure straight away. The parsing tests need no
// process and hand text directly to the reader's functions.
constexpr quint64 mib = 1024 * 1024;

/// A forked process that holds `heldBytes` of written memory and `sharingChildren` children
/// that share those pages copy-on-write; all of them live until the object is destroyed.
class HeldProcess {
public:
    HeldProcess(quint64 heldBytes, int sharingChildren) {
        int ready[2];
        int control[2];
        EXPECT_EQ(::pipe(ready), 0);
        EXPECT_EQ(::pipe(control), 0);
        pid_ = ::fork();
        // The holder drops its copy of the control write end before it forks, so the test's copy
        // is the last one and closing that ends the blocking reads below.
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(control[1]);
            void* held = ::mmap(nullptr, heldBytes, PROT_READ | PROT_WRITE,
                                MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (held == MAP_FAILED) {
                ::_exit(1);
            }
            // Writing makes the kernel back the private pages with real memory; an untouched
            // mapping would add next to nothing to the footprint. The forks come afterwards, so
            // the children share these pages.
            std::memset(held, 0x5a, heldBytes);
            std::vector<pid_t> children;
            for (int i = 0; i < sharingChildren; ++i) {
                const pid_t child = ::fork();
                if (child == 0) {
                    // Otherwise the test would wait for this end to close too.
                    ::close(ready[1]);
                    char byte;
                    while (::read(control[0], &byte, 1) > 0) {
                    }
                    ::_exit(0);
                }
                children.push_back(child);
            }
            for (pid_t child : children) {
                (void)!::write(ready[1], &child, sizeof child);
            }
            ::close(ready[1]);
            char byte;
            while (::read(control[0], &byte, 1) > 0) {
            }
            // Reaps the children before exiting, so the destructor's single wait returns when the
            // whole tree is gone.
            for (pid_t child : children) {
                ::waitpid(child, nullptr, 0);
            }
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(control[0]);
        control_ = control[1];
        pid_t child;
        // Reads ids until end of file, which comes once no process has the write end open. If the
        // mapping failed, the holder exits early and the list stays empty.
        while (::read(ready[0], &child, sizeof child) == sizeof child) {
            children_.append(child);
        }
        ::close(ready[0]);
        std::sort(children_.begin(), children_.end());
    }
    // The close must come before the wait: it ends the reads that keep the tree alive, and without
    // it both sides would wait for each other.
    ~HeldProcess() {
        ::close(control_);
        ::waitpid(pid_, nullptr, 0);
    }
    qint32 pid() const { return pid_; }
    const QList<qint32>& children() const { return children_; }

private:
    pid_t pid_ = -1;
    int control_ = -1;
    QList<qint32> children_;
};

TEST(ProcessReader, MeasuresMemoryAProcessHasWritten) {
    const HeldProcess process(64 * mib, 0);
    const auto figure = ProcessReader::memoryFootprint(process.pid());
    ASSERT_TRUE(figure);
    // The held 64 MiB must be there in full; the 16 MiB above them leave room for the process's
    // other memory.
    EXPECT_GE(*figure, 64 * mib);
    EXPECT_LT(*figure, 80 * mib);
}

TEST(ProcessReader, SharedCopyOnWritePagesAreCountedOnceOverTheTree) {
    const HeldProcess process(64 * mib, 3);
    ASSERT_EQ(process.children().size(), 3);
    EXPECT_EQ(ProcessReader::childProcessIdentifiers(process.pid()), process.children());
    EXPECT_EQ(ProcessReader::childProcessIdentifiersByScan(process.pid()), process.children());

    // Four processes share 64 MiB, so each is charged about 16 and the sum is 64 again; counting
    // in full would give 256. A missing figure for the holder counts as 0 and leaves about 48,
    // which fails the lower bound.
    quint64 total = ProcessReader::memoryFootprint(process.pid()).value_or(0);
    for (const qint32 child : process.children()) {
        const auto figure = ProcessReader::memoryFootprint(child);
        ASSERT_TRUE(figure);
        // A quarter share of the held pages, not all of them.
        EXPECT_LT(*figure, 24 * mib);
        EXPECT_GE(*figure, 14 * mib);
        total += *figure;
        EXPECT_TRUE(ProcessReader::childProcessIdentifiers(child).isEmpty());
    }
    EXPECT_GE(total, 63 * mib);
    EXPECT_LT(total, 80 * mib);
}

TEST(ProcessReader, EndedProcessesGiveNothing) {
    const pid_t zombie = ::fork();
    if (zombie == 0) {
        ::_exit(0);
    }
    siginfo_t info{};
    // Waits for the exit without reaping, so the process stays a zombie.
    ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(zombie), &info, WEXITED | WNOWAIT), 0);
    // A zombie still has its process id but no memory, so the answer must be no figure at all, not
    // zero.
    EXPECT_FALSE(ProcessReader::memoryFootprint(zombie));
    EXPECT_TRUE(ProcessReader::childProcessIdentifiers(zombie).isEmpty());

    ::waitpid(zombie, nullptr, 0);
    EXPECT_FALSE(ProcessReader::memoryFootprint(zombie));
    EXPECT_TRUE(ProcessReader::childProcessIdentifiers(zombie).isEmpty());

    for (const qint32 pid : {0, -1, -42}) {
        EXPECT_FALSE(ProcessReader::memoryFootprint(pid));
        EXPECT_TRUE(ProcessReader::childProcessIdentifiers(pid).isEmpty());
    }
}

TEST(ProcessReader, AnotherUsersProcessGivesNothing) {
    if (::getuid() == 0) {
        GTEST_SKIP() << "root reads every process";
    }
    EXPECT_FALSE(ProcessReader::memoryFootprint(1));
}

TEST(ProcessReader, ReadsSmapsRollupAndFallsBackToStatus) {
    // Both parsers get each text. The first gives 100 + 20 + 3 = 123 kB, with Rss and Pss_File
    // left out; the status text gives 400 + 8 = 408 kB. Swap may be missing, the anonymous part
    // may not.
    const struct {
        const char* what;
        QByteArray text;
        std::optional<quint64> rollup;
        std::optional<quint64> status;
    } cases[] = {
        {"all three",
         "Rss: 900 kB\nPss_Anon:   100 kB\nPss_File: 50 kB\nPss_Shmem: 20 kB\n"
         "SwapPss:  3 kB\n",
         123 * 1024, std::nullopt},
        {"no Pss_Anon (older kernels)", "Rss: 900 kB\nPss: 300 kB\nSwapPss: 3 kB\n", std::nullopt,
         std::nullopt},
        {"status",
         "Name:\tx\nVmRSS:\t  900 kB\nRssAnon:\t  400 kB\nRssFile:\t 500 kB\n"
         "VmSwap:\t  8 kB\n",
         std::nullopt, 408 * 1024},
        {"status without swap", "RssAnon:\t7 kB\n", std::nullopt, 7 * 1024},
        {"a zombie's status", "Name:\tx\nState:\tZ (zombie)\nThreads:\t1\n", std::nullopt,
         std::nullopt},
        {"a prefix of the name is not the name", "Pss_Anonymous: 5 kB\nXRssAnon: 5 kB\n",
         std::nullopt, std::nullopt},
        {"no number", "Pss_Anon: kB\nRssAnon:\n", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ProcessReader::footprintFromSmapsRollup(c.text), c.rollup);
        EXPECT_EQ(ProcessReader::footprintFromStatus(c.text), c.status);
    }
}

TEST(ProcessReader, ParsesTheParentOfStatWhateverTheCommandName) {
    // A command name may hold spaces and brackets, so the fields count from the last closing
    // bracket: `12 (a) S 99 (b) ) S 3 4 5` has parent 3, not 99. Parent 0 is accepted, a negative
    // one is not.
    const struct {
        QByteArray text;
        std::optional<qint32> parent;
    } cases[] = {
        {"12 (bash) S 7 12 12 0 -1", 7},
        {"12 (my app) R 1 12 12 0", 1},
        {"12 (a) S 99 (b) ) S 3 4 5", 3},
        {"12 ((sd-pam)) S 1 0", 1},
        {"12 (x) Z 0 0", 0},
        {"12 bash S 7", std::nullopt},
        {"12 (x)", std::nullopt},
        {"12 (x) S", std::nullopt},
        {"12 (x) S -4 1", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(ProcessReader::parentFromStat(c.text), c.parent);
    }
}

} // namespace
