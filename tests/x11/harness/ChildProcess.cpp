// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChildProcess.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs a program through posix_spawnp with its stdin and stdout on pipes, and keeps its pid, wait
// status and collected output. The child leads its own process group, so signals go to -pid_ and
// reach what it forked as well. Its output is pulled from a non-blocking pipe whenever a caller
// asks for it, and searched line by line. The wait status is taken once, through reaped(), and
// from then on decides whether the group may still be signalled.
extern char** environ;

namespace lullwick::test {

namespace {

// A later entry replaces an earlier one of the same name, as a process reads only one of them.
std::vector<std::string> mergedEnvironment(const std::vector<std::string>& extra) {
    std::vector<std::string> result;
    // "HOME=/tmp" gives "HOME". An entry without '=' is its own name, because find then gives npos
    // and substr takes it whole.
    const auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    const auto put = [&](const std::string& entry) {
        const std::string name = nameOf(entry);
        const auto same = std::find_if(result.begin(), result.end(),
                                       [&](const std::string& e) { return nameOf(e) == name; });
        if (same != result.end()) {
            *same = entry;
        } else {
            result.push_back(entry);
        }
    };
    for (char** entry = environ; *entry != nullptr; ++entry) {
        result.emplace_back(*entry);
    }
    // Only the extras go through put, so the last of several extras with one name wins.
    for (const std::string& entry : extra) {
        put(entry);
    }
    return result;
}

// The pointers lead into the strings themselves: the vector must outlive the result and stay
// unchanged. The closing null is how exec finds the end of the list.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> result;
    for (std::string& s : strings) {
        result.push_back(s.data());
    }
    result.push_back(nullptr);
    return result;
}

} // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv,
                           const std::vector<std::string>& extraEnvironment, int keepOpenFd,
                           const std::string& stderrPath)
    : name_(argv.empty() ? std::string() : argv.front()) {
    // With no program to start, pid_ stays -1, which isRunning, stop and kill take as nothing to
    // do.
    if (argv.empty()) {
        return;
    }
    int in[2] = {-1, -1};
    int out[2] = {-1, -1};
    // Close-on-exec keeps these ends out of other children, where a stray copy would hold back end
    // of file. The dup2 copies on stdin and stdout do not carry the flag.
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) {
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    if (keepOpenFd >= 0) {
        // dup2 onto itself clears close-on-exec in the child only.
        posix_spawn_file_actions_adddup2(&actions, keepOpenFd, keepOpenFd);
    }
    // Appending lets several programs share one log without overwriting each other.
    if (!stderrPath.empty()) {
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, stderrPath.c_str(),
                                         O_WRONLY | O_CREAT | O_APPEND, 0600);
    }
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Group 0 means a new group numbered like the child's pid, which is what makes ::kill(-pid_,
    // ...) reach it.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);

    std::vector<std::string> args = argv;
    std::vector<std::string> env = mergedEnvironment(extraEnvironment);
    auto argp = pointers(args);
    auto envp = pointers(env);
    pid_t pid = -1;
    // posix_spawnp returns an error number, not -1. On failure pid_ keeps its -1.
    if (posix_spawnp(&pid, argv.front().c_str(), &actions, &attributes, argp.data(), envp.data()) ==
        0) {
        pid_ = pid;
    }
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The child's ends must be closed here: while this process held out[1], reading would never
    // meet end of file, and with in[0] open, send would not notice that the reader is gone.
    close(in[0]);
    close(out[1]);
    stdinFd_ = in[1];
    stdoutFd_ = out[0];
    // readOutput reads until nothing is left, so a blocking pipe would hang it while the program
    // is silent. The child's own end stays blocking.
    fcntl(stdoutFd_, F_SETFL, fcntl(stdoutFd_, F_GETFL) | O_NONBLOCK);
}

ChildProcess::~ChildProcess() {
    stop(1000);
    if (stdinFd_ >= 0) {
        close(stdinFd_);
    }
    if (stdoutFd_ >= 0) {
        close(stdoutFd_);
    }
}

bool ChildProcess::isRunning() {
    if (pid_ <= 0 || status_ != -1) {
        return false;
    }
    int status = 0;
    // WNOHANG gives 0 while the program runs, and its pid once when it has ended.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        reaped(status);
        return false;
    }
    return true;
}

void ChildProcess::reaped(int status) {
    status_ = status;
    // Once reaped, its number is free for another program's group as soon as its own group is
    // empty: signalling the group after that could end a stranger, such as a parallel test's.
    groupGone_ = ::kill(-pid_, 0) != 0 && errno == ESRCH;
}

void ChildProcess::readOutput() {
    if (stdoutFd_ < 0) {
        return;
    }
    char buffer[4096];
    while (true) {
        const ssize_t n = read(stdoutFd_, buffer, sizeof buffer);
        // Ends on end of file (0) as well as on an empty pipe (-1 with EAGAIN).
        if (n <= 0) {
            break;
        }
        output_.append(buffer, static_cast<size_t>(n));
    }
}

const std::string& ChildProcess::output() {
    readOutput();
    return output_;
}

bool ChildProcess::hasOutputLine(const std::string& prefix) {
    readOutput();
    size_t start = 0;
    while (start < output_.size()) {
        // Compares only at line starts: in "ready\nmapped 5\n" that is offset 0, then 6. The last
        // line counts even before its newline has arrived.
        if (output_.compare(start, prefix.size(), prefix) == 0) {
            return true;
        }
        const size_t end = output_.find('\n', start);
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return false;
}

std::string ChildProcess::outputAfter(const std::string& prefix) {
    readOutput();
    size_t start = 0;
    while (start < output_.size()) {
        const size_t end = output_.find('\n', start);
        const std::string line =
            output_.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (line.compare(0, prefix.size(), prefix) == 0) {
            // With prefix "window ", the line "window 42" gives "42". A line equal to the prefix
            // gives an empty string, just as no match does.
            return line.substr(prefix.size());
        }
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return {};
}

bool ChildProcess::send(const std::string& line) {
    if (stdinFd_ < 0) {
        return false;
    }
    const std::string text = line + "\n";
    // Writing to a pipe nobody reads raises SIGPIPE, which would end the test process; ignored, it
    // becomes a failed write. The earlier handler is put back afterwards.
    const sighandler_t previous = std::signal(SIGPIPE, SIG_IGN);
    const bool ok = write(stdinFd_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    std::signal(SIGPIPE, previous);
    return ok;
}

void ChildProcess::stop(int graceMs) {
    if (pid_ <= 0) {
        return;
    }
    // The group goes too: children the program forked, even one that outlived it.
    if (!groupGone_) {
        ::kill(-pid_, SIGTERM);
    }
    if (isRunning()) {
        // A pidfd turns readable when the process ends, so poll returns at once then, or after
        // graceMs at the latest.
        const int fd = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
        if (fd >= 0) {
            pollfd entry{fd, POLLIN, 0};
            poll(&entry, 1, graceMs);
            close(fd);
        }
    }
    // Runs after a graceful end too: it kills group members that ignored SIGTERM and reaps the
    // program if that is still to do.
    kill();
}

void ChildProcess::kill() {
    if (pid_ <= 0) {
        return;
    }
    if (!groupGone_) {
        ::kill(-pid_, SIGKILL);
    }
    if (status_ == -1) {
        int status = 0;
        // This wait blocks, but briefly, as SIGKILL cannot be caught or ignored.
        if (waitpid(pid_, &status, 0) == pid_) {
            reaped(status);
        }
    }
}

} // namespace lullwick::test
