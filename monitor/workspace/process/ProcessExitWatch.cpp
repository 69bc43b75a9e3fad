// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProcessExitWatch.h"

#include <QCoreApplication>
#include <QPointer>
#include <functional>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <unordered_map>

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

// Every watch's pidfd in one epoll set, which the event loop polls as one descriptor: with a
// notifier each, every turn of the loop would poll one descriptor per process watched.
class ExitWatchSet : public QObject {
public:
    // The set of the application's loop, made on first use; null without an application or
    // without epoll.
    static ExitWatchSet* instance() {
        QPointer<ExitWatchSet>& set = current();
        if (set == nullptr && QCoreApplication::instance() != nullptr) {
            auto* made = new ExitWatchSet(QCoreApplication::instance());
            if (made->epoll_ < 0) {
                delete made;
                return nullptr;
            }
            set = made;
        }
        return set;
    }

    // The set made so far; null when none is.
    static QPointer<ExitWatchSet>& current() {
        static QPointer<ExitWatchSet> set;
        return set;
    }

    ~ExitWatchSet() override {
        notifier_.reset();
        if (epoll_ >= 0) {
            ::close(epoll_);
        }
    }

    // Calls `ended` once `fd` turns readable; 0 when it cannot be watched.
    quint64 add(int fd, std::function<void()> ended) {
        const quint64 token = ++tokens_;
        epoll_event event{};
        event.events = static_cast<uint32_t>(EPOLLIN);
        event.data.u64 = token;
        if (epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &event) != 0) {
            return 0;
        }
        watches_.emplace(token, Watch{fd, std::move(ended)});
        return token;
    }

    void remove(quint64 token) {
        const auto found = watches_.find(token);
        if (found == watches_.end()) {
            return;
        }
        epoll_ctl(epoll_, EPOLL_CTL_DEL, found->second.fd, nullptr);
        watches_.erase(found);
    }

private:
    struct Watch {
        int fd;
        std::function<void()> ended;
    };

    explicit ExitWatchSet(QObject* parent) : QObject(parent), epoll_(epoll_create1(EPOLL_CLOEXEC)) {
        if (epoll_ < 0) {
            return;
        }
        notifier_ = std::make_unique<QSocketNotifier>(epoll_, QSocketNotifier::Read);
        connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { takeEnded(); });
    }

    void takeEnded() {
        epoll_event events[32];
        const int count = epoll_wait(epoll_, events, 32, 0);
        for (int i = 0; i < count; ++i) {
            // Tokens are never given twice, so a watch that went during an earlier report,
            // and whatever took its descriptor since, are told apart.
            const auto found = watches_.find(events[i].data.u64);
            if (found == watches_.end()) {
                continue;
            }
            // A pidfd stays readable once the process ended; one report is enough.
            std::function<void()> ended = std::move(found->second.ended);
            remove(found->first);
            ended();
        }
    }

    int epoll_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::unordered_map<quint64, Watch> watches_;
    quint64 tokens_ = 0;
};

} // namespace

ProcessExitWatch::ProcessExitWatch(qint32 processIdentifier, QObject* parent)
    : QObject(parent), processIdentifier_(processIdentifier), fd_(openPidFd(processIdentifier)) {
    if (fd_ < 0) {
        return;
    }
    if (ExitWatchSet* set = ExitWatchSet::instance()) {
        token_ = set->add(fd_, [this] { onReadable(); });
        if (token_ != 0) {
            return;
        }
    }
    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &ProcessExitWatch::onReadable);
}

ProcessExitWatch::~ProcessExitWatch() {
    if (token_ != 0) {
        if (ExitWatchSet* set = ExitWatchSet::current()) {
            set->remove(token_);
        }
    }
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
    if (notifier_) {
        notifier_->setEnabled(false);
    }
    if (reported_) {
        return;
    }
    reported_ = true;
    emit ended(processIdentifier_);
}

} // namespace lullwick
