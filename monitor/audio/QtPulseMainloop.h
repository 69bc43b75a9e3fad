// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <memory>
#include <pulse/mainloop-api.h>
#include <vector>

namespace lullwick {

/// libpulse's main-loop interface over Qt's event loop, so the sound server's client runs on
/// the main thread with no thread of its own: descriptors through socket notifiers, timers
/// through QTimer, deferred calls once per turn of the loop.
class QtPulseMainloop final : public QObject {
    Q_OBJECT
public:
    explicit QtPulseMainloop(QObject* parent = nullptr);
    QtPulseMainloop(const QtPulseMainloop&) = delete;
    QtPulseMainloop& operator=(const QtPulseMainloop&) = delete;
    /// Frees every event still held; the contexts that used the loop must be gone by then.
    ~QtPulseMainloop() override;

    pa_mainloop_api* api() { return &api_; }

    struct IoEvent;
    struct TimeEvent;
    struct DeferEvent;

private:
    // Events are freed from inside their own callbacks; they are dropped after the callback.
    void collect();
    void scheduleCollect();

    pa_mainloop_api api_{};
    std::vector<std::unique_ptr<IoEvent>> io_;
    std::vector<std::unique_ptr<TimeEvent>> time_;
    std::vector<std::unique_ptr<DeferEvent>> defer_;
    bool collectQueued_ = false;

    friend struct IoOps;
    friend struct TimeOps;
    friend struct DeferOps;
};

} // namespace lullwick
