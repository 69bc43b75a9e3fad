// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace lullwick::test {

/// A program started by a test, in a process group of its own, with its stdin and stdout on
/// pipes. The destructor ends the whole group, so nothing outlives a failed test.
class ChildProcess {
public:
    /// Starts `argv[0]` (looked up in PATH) with `extraEnvironment` ("NAME=value") added to this
    /// process's environment; `keepOpenFd` is inherited, stderr goes to `stderrPath` when given.
    /// `isRunning()` is false when it could not be started.
    ChildProcess(const std::vector<std::string>& argv,
                 const std::vector<std::string>& extraEnvironment, int keepOpenFd = -1,
                 const std::string& stderrPath = {});
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess();

    pid_t pid() const { return pid_; }
    const std::string& name() const { return name_; }
    /// Reaps it when it ended; false from then on.
    bool isRunning();
    /// Its exit status as waitpid gives it; -1 while running.
    int exitStatus() const { return status_; }
    /// Everything it wrote to stdout so far.
    const std::string& output();
    /// True once a line of its output starts with `prefix`.
    bool hasOutputLine(const std::string& prefix);
    /// The rest of the first output line that starts with `prefix`; empty when none does.
    std::string outputAfter(const std::string& prefix);
    /// Writes a line to its stdin; false when it no longer reads.
    bool send(const std::string& line);
    /// SIGTERM to the group, then SIGKILL when it has not ended within `graceMs`.
    void stop(int graceMs = 2000);
    /// SIGKILL to the group at once.
    void kill();

private:
    void readOutput();
    void reaped(int status);

    std::string name_;
    pid_t pid_ = -1;
    int status_ = -1;
    bool groupGone_ = false;
    int stdinFd_ = -1;
    int stdoutFd_ = -1;
    std::string output_;
};

} // namespace lullwick::test
