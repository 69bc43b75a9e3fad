// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProcessExitWatch.h"

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace lullwick {

namespace {

int openPidFd(qint32 processIdentifier) {
#ifdef SYS_pidfd_open
    if (processIdentifier <= 0) {
        return -1;
    }
    return static_cast<int>(syscall(SYS_pidfd_open, static_cast<pid_t>(processIdentifier), 0));
#else
    (void)processIdentifier;
    return -1;
#endif
}

} // namespace

ProcessExitWatch::ProcessExitWatch(qint32 processIdentifier, QObject* parent)
    : QObject(parent), processIdentifier_(processIdentifier), fd_(openPidFd(processIdentifier)) {
    if (fd_ < 0) {
        return;
    }
    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &ProcessExitWatch::onReadable);
}

ProcessExitWatch::~ProcessExitWatch() {
    notifier_.reset();
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

bool ProcessExitWatch::hasEnded() const {
    if (fd_ < 0) {
        return true;
    }
    pollfd entry{fd_, POLLIN, 0};
    return ::poll(&entry, 1, 0) > 0;
}

void ProcessExitWatch::onReadable() {
    // A pidfd stays readable once the process ended; one report is enough.
    notifier_->setEnabled(false);
    if (reported_) {
        return;
    }
    reported_ = true;
    emit ended(processIdentifier_);
}

} // namespace lullwick
