// SPDX-License-Identifier: GPL-3.0-or-later
#include "PulseAudioActivity.h"

#include "PulseServerPresence.h"
#include "QtPulseMainloop.h"
#include "monitor/workspace/process/ProcessReader.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/proplist.h>
#include <pulse/subscribe.h>

namespace lullwick {

namespace {

// A server that went away is looked for again after this long, it usually comes straight back
// (a restart); each failed try doubles the wait up to a minute, so a machine without a sound
// server pays almost nothing.
constexpr int kReconnectMilliseconds = 5000;
// Also the fixed point of the doubling in waitToTryAgain: once the interval reaches it, every
// further failed try waits this long.
constexpr int kLongestReconnectMilliseconds = 60000;

// Bit 32 holds the direction, above the whole 32-bit index, so the two numberings cannot collide:
// playback 7 gives 7, capture 7 gives 4294967303.
quint64 keyOf(bool capture, quint32 index) {
    return (quint64(capture ? 1 : 0) << 32) | index;
}

// The first file that opens decides, even if its line is empty. The newline is trimmed so the ID
// compares equal to the stream's property in fill; an empty result leaves every stream without a
// process ID.
QByteArray readMachineId() {
    for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        QFile file(QString::fromLatin1(path));
        if (file.open(QIODevice::ReadOnly)) {
            return file.readLine(64).trimmed();
        }
    }
    return {};
}

// The value belongs to the list, so it is copied into the QString. A missing list or key gives a
// null string, which toInt later rejects.
QString propertyOf(const pa_proplist* list, const char* key) {
    const char* value = list != nullptr ? pa_proplist_gets(list, key) : nullptr;
    return value != nullptr ? QString::fromUtf8(value) : QString();
}

} // namespace

// libpulse calls plain functions; each finds the activity through its userdata.
struct PulseAudioActivity::Callbacks {
    static void state(pa_context*, void* userdata) {
        static_cast<PulseAudioActivity*>(userdata)->onContextState();
    }

    static void event(pa_context*, pa_subscription_event_type_t type, uint32_t index,
                      void* userdata) {
        auto* self = static_cast<PulseAudioActivity*>(userdata);
        // One value packs both what changed (the facility) and how (new, change or remove), so
        // each part is masked out before it is compared.
        const auto facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
        const bool capture = facility == PA_SUBSCRIPTION_EVENT_SOURCE_OUTPUT;
        if (!capture && facility != PA_SUBSCRIPTION_EVENT_SINK_INPUT) {
            return;
        }
        if ((type & PA_SUBSCRIPTION_EVENT_TYPE_MASK) == PA_SUBSCRIPTION_EVENT_REMOVE) {
            self->remove(capture, index);
        } else {
            // The event carries only an index. New and changed streams are both asked for again,
            // and the reply reaches store, which inserts or replaces.
            self->requestStream(capture, index);
        }
    }

    template <typename Info> static AudioStream streamOf(const Info& info, bool capture) {
        AudioStream stream;
        stream.index = info.index;
        stream.capture = capture;
        stream.corked = info.corked != 0;
        return stream;
    }

    static void fill(PulseAudioActivity* self, AudioStream& stream, const pa_proplist* list) {
        // The process ID names a process here only when the stream comes from this machine.
        const QString machine = propertyOf(list, PA_PROP_APPLICATION_PROCESS_MACHINE_ID);
        bool ok = false;
        const qint32 pid = propertyOf(list, PA_PROP_APPLICATION_PROCESS_ID).toInt(&ok);
        // When any of these fails, the process ID stays -1 and the stream can only be matched by
        // its application ID.
        if (ok && pid > 0 && !self->machineId_.isEmpty() &&
            machine.toLatin1() == self->machineId_) {
            stream.processIdentifier = pid;
        }
        // PipeWire takes a sandboxed app's ID from the portal, where the app cannot choose it;
        // otherwise the app's own word, used only when no process of it matches.
        stream.applicationId = propertyOf(list, "pipewire.access.portal.app_id");
        if (stream.applicationId.isEmpty()) {
            stream.applicationId = propertyOf(list, PA_PROP_APPLICATION_ID);
        }
    }

    static void sinkInput(pa_context*, const pa_sink_input_info* info, int eol, void* userdata) {
        // A list ends with a call that has no entry and a positive eol; a negative one means
        // failure, such as a stream that ended before the reply.
        if (eol != 0 || info == nullptr) {
            return;
        }
        auto* self = static_cast<PulseAudioActivity*>(userdata);
        AudioStream stream = streamOf(*info, false);
        fill(self, stream, info->proplist);
        self->store(stream);
    }

    static void sourceOutput(pa_context*, const pa_source_output_info* info, int eol,
                             void* userdata) {
        if (eol != 0 || info == nullptr) {
            return;
        }
        auto* self = static_cast<PulseAudioActivity*>(userdata);
        AudioStream stream = streamOf(*info, true);
        fill(self, stream, info->proplist);
        self->store(stream);
    }
};

PulseAudioActivity::PulseAudioActivity(QObject* parent)
    : AudioActivity(parent), loop_(std::make_unique<QtPulseMainloop>()),
      search_(PulseServerPresence::ofProcess()), machineId_(readMachineId()) {
    reconnect_.setSingleShot(true);
    reconnect_.setInterval(kReconnectMilliseconds);
    connect(&reconnect_, &QTimer::timeout, this, &PulseAudioActivity::connectToServer);
    // Events come in bursts (a stream's creation brings several changes): one report a burst.
    notify_.setSingleShot(true);
    notify_.setInterval(0);
    connect(&notify_, &QTimer::timeout, this, &AudioActivity::streamsChanged);
    // Comes last because a failed try may already start reconnect_.
    connectToServer();
}

PulseAudioActivity::~PulseAudioActivity() {
    // Runs while loop_ still exists, since the context works through that loop's API.
    dropContext();
}

QList<AudioStream> PulseAudioActivity::streams() const {
    return streams_.values();
}

std::optional<qint32> PulseAudioActivity::parentProcess(qint32 processIdentifier) const {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(processIdentifier));
    if (processIdentifier <= 0 || !stat.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return ProcessReader::parentFromStat(stat.read(4096));
}

void PulseAudioActivity::connectToServer() {
    // Whichever wait led here is over. Clearing the countdown also keeps ticks from starting a
    // second try while this one is still connecting.
    quickRetry_ = false;
    untilNextTry_ = -1;
    dropContext();
    // A desktop without a sound server is looked at again later, without opening the library.
    if (!search_.mayAnswer()) {
        waitToTryAgain();
        return;
    }
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, "Lullwick");
    pa_proplist_sets(properties, PA_PROP_APPLICATION_ID, "app.lullwick.Lullwick");
    context_ = pa_context_new_with_proplist(loop_->api(), "Lullwick", properties);
    // The context has taken its own copy, so the list is freed whether or not one was created.
    pa_proplist_free(properties);
    if (context_ == nullptr) {
        waitToTryAgain();
        return;
    }
    pa_context_set_state_callback(context_, &Callbacks::state, this);
    // Never start a server of our own: no server means no sound to protect.
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        dropContext();
        waitToTryAgain();
    }
}

void PulseAudioActivity::waitToTryAgain() {
    // The interval is doubled before use: from 5000, failures in a row wait 10000, 20000, 40000,
    // then 60000 milliseconds.
    const int wait = std::min(reconnect_.interval() * 2, kLongestReconnectMilliseconds);
    if (ticked_) {
        // The tick wakes the program anyway; a timer between ticks would be a wake-up more.
        reconnect_.setInterval(wait);
        untilNextTry_ = wait;
    } else {
        reconnect_.start(wait);
    }
}

void PulseAudioActivity::tickPassed(Duration elapsed) {
    if (!ticked_) {
        ticked_ = true;
        if (reconnect_.isActive() && !quickRetry_) {
            // The first tick takes over a wait already running on the timer with what is left of
            // it: 10 seconds begun 4 seconds ago goes on as 6000.
            untilNextTry_ = std::max(0, reconnect_.remainingTime());
            reconnect_.stop();
        }
    }
    if (untilNextTry_ < 0) {
        return;
    }
    // Seconds become milliseconds: 10000 left and 2.5 seconds passed leaves 7500. A negative
    // elapsed time counts as zero, so it cannot lengthen the wait.
    untilNextTry_ -= std::llround(std::max<Duration>(0, elapsed) * 1000);
    if (untilNextTry_ <= 0) {
        connectToServer();
    }
}

void PulseAudioActivity::dropContext() {
    ready_ = false;
    if (context_ != nullptr) {
        // Callbacks go first: disconnecting changes the state, which would otherwise call
        // onContextState and schedule another drop and retry.
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_set_subscribe_callback(context_, nullptr, nullptr);
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        context_ = nullptr;
    }
    // Reports only when streams were lost, so repeated tries without a server stay silent.
    if (!streams_.isEmpty()) {
        streams_.clear();
        changed();
    }
}

void PulseAudioActivity::onContextState() {
    switch (pa_context_get_state(context_)) {
    case PA_CONTEXT_READY: {
        ready_ = true;
        // A successful connection starts the doubling over.
        reconnect_.setInterval(kReconnectMilliseconds);
        // Subscribing comes before the listing, so a stream that starts in between is not missed.
        // One seen both ways does no harm, as store ignores an equal copy.
        pa_context_set_subscribe_callback(context_, &Callbacks::event, this);
        const auto mask = pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SINK_INPUT |
                                                 PA_SUBSCRIPTION_MASK_SOURCE_OUTPUT);
        if (pa_operation* op = pa_context_subscribe(context_, mask, nullptr, nullptr)) {
            pa_operation_unref(op);
        }
        requestAll();
        break;
    }
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        // Inside libpulse's own callback: drop the context on the next turn.
        QTimer::singleShot(0, this, [this] {
            // Read before dropContext clears it: a lost connection is tried again after 5 seconds,
            // while one that never became ready takes the growing wait.
            const bool wasReady = ready_;
            dropContext();
            if (wasReady) {
                quickRetry_ = true;
                reconnect_.start(kReconnectMilliseconds);
            } else {
                waitToTryAgain();
            }
        });
        break;
    default:
        break;
    }
}

void PulseAudioActivity::requestAll() {
    if (pa_operation* op =
            pa_context_get_sink_input_info_list(context_, &Callbacks::sinkInput, this)) {
        // Gives up only our reference; the request goes on and its callback still comes.
        pa_operation_unref(op);
    }
    if (pa_operation* op =
            pa_context_get_source_output_info_list(context_, &Callbacks::sourceOutput, this)) {
        pa_operation_unref(op);
    }
}

void PulseAudioActivity::requestStream(bool capture, quint32 index) {
    pa_operation* op =
        capture ? pa_context_get_source_output_info(context_, index, &Callbacks::sourceOutput, this)
                : pa_context_get_sink_input_info(context_, index, &Callbacks::sinkInput, this);
    if (op != nullptr) {
        pa_operation_unref(op);
    }
}

void PulseAudioActivity::store(const AudioStream& stream) {
    const quint64 key = keyOf(stream.capture, stream.index);
    const auto found = streams_.constFind(key);
    // Change events also come for things not kept here, such as volume; an equal stream causes no
    // report.
    if (found != streams_.cend() && *found == stream) {
        return;
    }
    streams_.insert(key, stream);
    changed();
}

void PulseAudioActivity::remove(bool capture, quint32 index) {
    // A stream may end before its details were stored; then nothing changed and nothing is
    // reported.
    if (streams_.remove(keyOf(capture, index)) > 0) {
        changed();
    }
}

void PulseAudioActivity::changed() {
    // Starting a timer that is already pending restarts it, which folds several changes into one
    // signal, sent from the event loop and never from inside a libpulse callback.
    notify_.start();
}

} // namespace lullwick
