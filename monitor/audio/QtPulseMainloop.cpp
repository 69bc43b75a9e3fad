// SPDX-License-Identifier: GPL-3.0-or-later
#include "QtPulseMainloop.h"

#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <ctime>
#include <sys/time.h>

namespace lullwick {

namespace {

// libpulse marks a monotonic deadline with this bit in tv_usec (pa_timeval_rtstore).
constexpr suseconds_t kRtClockBit = suseconds_t(1) << 30;

qint64 microsecondsNow(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return qint64(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

// Milliseconds from now until a libpulse deadline, never negative.
int delayUntil(const timeval* deadline) {
    // The deadline has to be measured against the clock it was made with, as the two have
    // different starting points.
    const bool monotonic = (deadline->tv_usec & kRtClockBit) != 0;
    // The mark is taken out before adding; left in, it would push the deadline back by 1073741824
    // microseconds, almost 18 minutes.
    const qint64 at = qint64(deadline->tv_sec) * 1000000 + (deadline->tv_usec & ~kRtClockBit);
    const qint64 now = microsecondsNow(monotonic ? CLOCK_MONOTONIC : CLOCK_REALTIME);
    // Rounds up so that the timer does not fire ahead of its deadline: 2500 microseconds left give
    // 3 ms, and 1 microsecond gives 1 ms.
    const qint64 milliseconds = (at - now + 999) / 1000;
    // A deadline already past becomes 0, which fires on the next turn; the upper bound of one day,
    // 86400000 ms, fits an int.
    return int(std::clamp<qint64>(milliseconds, 0, 24 * 3600 * 1000));
}

} // namespace

// libpulse holds a pointer to this struct cast to its opaque pa_io_event. The loop's vector owns
// it through a unique_ptr, so the address stays the same as the vector grows. Once dead is set,
// the struct only waits for collect().
struct QtPulseMainloop::IoEvent {
    QtPulseMainloop* loop = nullptr;
    int fd = -1;
    pa_io_event_cb_t callback = nullptr;
    pa_io_event_destroy_cb_t destroy = nullptr;
    void* userdata = nullptr;
    // A socket notifier watches one direction, so each descriptor needs two.
    std::unique_ptr<QSocketNotifier> read;
    std::unique_ptr<QSocketNotifier> write;
    bool dead = false;
};

struct QtPulseMainloop::TimeEvent {
    QtPulseMainloop* loop = nullptr;
    pa_time_event_cb_t callback = nullptr;
    pa_time_event_destroy_cb_t destroy = nullptr;
    void* userdata = nullptr;
    // Kept as a copy because the callback is handed a pointer to it after the caller's own timeval
    // may be gone.
    timeval deadline{};
    QTimer timer;
    bool dead = false;
};

struct QtPulseMainloop::DeferEvent {
    QtPulseMainloop* loop = nullptr;
    pa_defer_event_cb_t callback = nullptr;
    pa_defer_event_destroy_cb_t destroy = nullptr;
    void* userdata = nullptr;
    QTimer timer;
    bool dead = false;
};

// These static functions fill the io slots of the API table. They cast the opaque handle back to
// the event and reach the loop through it, or through the table's userdata when there is no event
// yet.
struct IoOps {
    using Event = QtPulseMainloop::IoEvent;

    static void fire(Event* e, pa_io_event_flags_t flag) {
        if (!e->dead && e->callback != nullptr) {
            e->callback(e->loop->api(), reinterpret_cast<pa_io_event*>(e), e->fd, flag,
                        e->userdata);
        }
    }

    static void enable(pa_io_event* event, pa_io_event_flags_t events) {
        auto* e = reinterpret_cast<Event*>(event);
        // Qt has no notifier for a hangup; it shows as a readable descriptor, so it shares the
        // read notifier and reaches the callback as input.
        e->read->setEnabled((events & (PA_IO_EVENT_INPUT | PA_IO_EVENT_HANGUP)) != 0);
        e->write->setEnabled((events & PA_IO_EVENT_OUTPUT) != 0);
    }

    static pa_io_event* create(pa_mainloop_api* api, int fd, pa_io_event_flags_t events,
                               pa_io_event_cb_t callback, void* userdata) {
        auto* loop = static_cast<QtPulseMainloop*>(api->userdata);
        auto e = std::make_unique<Event>();
        e->loop = loop;
        e->fd = fd;
        e->callback = callback;
        e->userdata = userdata;
        e->read = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        e->write = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Write);
        // Taken before the unique_ptr moves into the vector; the lambdas keep this pointer, which
        // stays good until collect() destroys the event and its notifiers together.
        Event* raw = e.get();
        QObject::connect(e->read.get(), &QSocketNotifier::activated, loop,
                         [raw] { fire(raw, PA_IO_EVENT_INPUT); });
        QObject::connect(e->write.get(), &QSocketNotifier::activated, loop,
                         [raw] { fire(raw, PA_IO_EVENT_OUTPUT); });
        loop->io_.push_back(std::move(e));
        // New notifiers start enabled, so this also switches off the directions libpulse did not
        // ask for.
        enable(reinterpret_cast<pa_io_event*>(raw), events);
        return reinterpret_cast<pa_io_event*>(raw);
    }

    // Silences the event at once but leaves its memory alone, because libpulse may call this from
    // the event's own callback, with the notifier's signal still on the stack. The destroy
    // callback therefore still gets a valid handle.
    static void free(pa_io_event* event) {
        auto* e = reinterpret_cast<Event*>(event);
        e->dead = true;
        e->read->setEnabled(false);
        e->write->setEnabled(false);
        if (e->destroy != nullptr) {
            e->destroy(e->loop->api(), event, e->userdata);
        }
        e->loop->scheduleCollect();
    }

    static void setDestroy(pa_io_event* event, pa_io_event_destroy_cb_t callback) {
        reinterpret_cast<Event*>(event)->destroy = callback;
    }
};

struct TimeOps {
    using Event = QtPulseMainloop::TimeEvent;

    // A null deadline disarms the event without freeing it. Another deadline replaces the pending
    // one, as starting a running timer restarts it.
    static void restart(pa_time_event* event, const timeval* deadline) {
        auto* e = reinterpret_cast<Event*>(event);
        if (deadline == nullptr) {
            e->timer.stop();
            return;
        }
        e->deadline = *deadline;
        e->timer.start(delayUntil(deadline));
    }

    static pa_time_event* create(pa_mainloop_api* api, const timeval* deadline,
                                 pa_time_event_cb_t callback, void* userdata) {
        auto* loop = static_cast<QtPulseMainloop*>(api->userdata);
        auto e = std::make_unique<Event>();
        e->loop = loop;
        e->callback = callback;
        e->userdata = userdata;
        // A time event fires once per deadline; libpulse calls restart to have it fire again.
        e->timer.setSingleShot(true);
        // Qt's default coarse timers may be off by 5 percent, in either direction.
        e->timer.setTimerType(Qt::PreciseTimer);
        Event* raw = e.get();
        QObject::connect(&e->timer, &QTimer::timeout, loop, [raw] {
            if (!raw->dead && raw->callback != nullptr) {
                raw->callback(raw->loop->api(), reinterpret_cast<pa_time_event*>(raw),
                              &raw->deadline, raw->userdata);
            }
        });
        loop->time_.push_back(std::move(e));
        restart(reinterpret_cast<pa_time_event*>(raw), deadline);
        return reinterpret_cast<pa_time_event*>(raw);
    }

    static void free(pa_time_event* event) {
        auto* e = reinterpret_cast<Event*>(event);
        e->dead = true;
        e->timer.stop();
        if (e->destroy != nullptr) {
            e->destroy(e->loop->api(), event, e->userdata);
        }
        e->loop->scheduleCollect();
    }

    static void setDestroy(pa_time_event* event, pa_time_event_destroy_cb_t callback) {
        reinterpret_cast<Event*>(event)->destroy = callback;
    }
};

struct DeferOps {
    using Event = QtPulseMainloop::DeferEvent;

    // The dead check keeps a freed event from being armed again while it waits to be collected.
    static void enable(pa_defer_event* event, int on) {
        auto* e = reinterpret_cast<Event*>(event);
        if (on != 0 && !e->dead) {
            e->timer.start(0);
        } else {
            e->timer.stop();
        }
    }

    static pa_defer_event* create(pa_mainloop_api* api, pa_defer_event_cb_t callback,
                                  void* userdata) {
        auto* loop = static_cast<QtPulseMainloop*>(api->userdata);
        auto e = std::make_unique<Event>();
        e->loop = loop;
        e->callback = callback;
        e->userdata = userdata;
        // A zero timer repeats while enabled: once per turn of the loop, as libpulse expects.
        e->timer.setInterval(0);
        Event* raw = e.get();
        QObject::connect(&e->timer, &QTimer::timeout, loop, [raw] {
            if (!raw->dead && raw->callback != nullptr) {
                raw->callback(raw->loop->api(), reinterpret_cast<pa_defer_event*>(raw),
                              raw->userdata);
            }
        });
        loop->defer_.push_back(std::move(e));
        // Deferred events start out enabled: libpulse expects the first call without asking for
        // it.
        enable(reinterpret_cast<pa_defer_event*>(raw), 1);
        return reinterpret_cast<pa_defer_event*>(raw);
    }

    static void free(pa_defer_event* event) {
        auto* e = reinterpret_cast<Event*>(event);
        e->dead = true;
        e->timer.stop();
        if (e->destroy != nullptr) {
            e->destroy(e->loop->api(), event, e->userdata);
        }
        e->loop->scheduleCollect();
    }

    static void setDestroy(pa_defer_event* event, pa_defer_event_destroy_cb_t callback) {
        reinterpret_cast<Event*>(event)->destroy = callback;
    }
};

// Fills the table that libpulse calls instead of its own loop. The userdata pointer is how the
// static create functions find this object, so the table is of use only as long as the object
// lives.
QtPulseMainloop::QtPulseMainloop(QObject* parent) : QObject(parent) {
    api_.userdata = this;
    api_.io_new = &IoOps::create;
    api_.io_enable = &IoOps::enable;
    api_.io_free = &IoOps::free;
    api_.io_set_destroy = &IoOps::setDestroy;
    api_.time_new = &TimeOps::create;
    api_.time_restart = &TimeOps::restart;
    api_.time_free = &TimeOps::free;
    api_.time_set_destroy = &TimeOps::setDestroy;
    api_.defer_new = &DeferOps::create;
    api_.defer_enable = &DeferOps::enable;
    api_.defer_free = &DeferOps::free;
    api_.defer_set_destroy = &DeferOps::setDestroy;
    // The loop is Qt's; nothing of libpulse's may end it.
    api_.quit = [](pa_mainloop_api*, int) {};
}

// Defined here, where the event structs are complete, since the vectors' unique_ptrs must be able
// to delete them.
QtPulseMainloop::~QtPulseMainloop() = default;

// Many frees in one turn share one sweep. The timer is bound to this object, so a sweep still
// queued when the loop is destroyed does not run.
void QtPulseMainloop::scheduleCollect() {
    if (collectQueued_) {
        return;
    }
    collectQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before sweeping, so a later free can queue the next sweep.
        collectQueued_ = false;
        collect();
    });
}

void QtPulseMainloop::collect() {
    // Erasing the unique_ptrs destroys the events along with their notifiers and timers; live
    // events keep their addresses.
    auto sweep = [](auto& events) {
        events.erase(
            std::remove_if(events.begin(), events.end(), [](const auto& e) { return e->dead; }),
            events.end());
    };
    sweep(io_);
    sweep(time_);
    sweep(defer_);
}

} // namespace lullwick
