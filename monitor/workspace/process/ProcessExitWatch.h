// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <memory>

namespace lullwick {

/// Learns that one process ended, through a pidfd, so a later process that reuses the id is
/// never taken for it.
class ProcessExitWatch : public QObject {
    Q_OBJECT
public:
    /// Watches the process now running under the id; `isValid()` is false when there is none
    /// (it already ended) or the kernel has no pidfd.
    explicit ProcessExitWatch(qint32 processIdentifier, QObject* parent = nullptr);
    ProcessExitWatch(const ProcessExitWatch&) = delete;
    ProcessExitWatch& operator=(const ProcessExitWatch&) = delete;
    ~ProcessExitWatch() override;

    bool isValid() const { return fd_ >= 0; }
    qint32 processIdentifier() const { return processIdentifier_; }
    /// True once the watched process ended; asks the kernel without waiting.
    bool hasEnded() const;

signals:
    /// The watched process ended; sent once.
    void ended(qint32 processIdentifier);

private:
    void onReadable();

    qint32 processIdentifier_;
    int fd_ = -1;
    /// Its place in the set that watches every process's pidfd at once; 0 when a notifier of
    /// its own watches it.
    quint64 token_ = 0;
    bool reported_ = false;
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace lullwick
