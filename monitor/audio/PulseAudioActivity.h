// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AudioActivity.h"
#include "PulseServerPresence.h"

#include <QHash>
#include <QTimer>
#include <memory>

struct pa_context;

namespace lullwick {

class QtPulseMainloop;

/// The streams of a PulseAudio server (or PipeWire's PulseAudio server), followed through its
/// change events on the main loop. Without a server the list stays empty; a server that goes
/// away empties it, and the connection is made again when the server comes back.
class PulseAudioActivity final : public AudioActivity {
    Q_OBJECT
public:
    /// Connects to the user's default server at once where one may answer; never blocks. The
    /// first connection tried opens the sound server's client library.
    explicit PulseAudioActivity(QObject* parent = nullptr);
    ~PulseAudioActivity() override;

    QList<AudioStream> streams() const override;
    std::optional<qint32> parentProcess(qint32 processIdentifier) const override;
    void tickPassed(Duration elapsed) override;
    /// Connected and subscribed to the server's changes.
    bool isConnected() const { return ready_; }
    /// Waits on a timer of its own to look for the server again.
    bool waitsOnTimer() const { return reconnect_.isActive(); }
    /// Waits for a tick to look for the server again.
    bool waitsForTick() const { return untilNextTry_ >= 0; }

private:
    struct Callbacks;

    void connectToServer();
    void dropContext();
    void waitToTryAgain();
    void onContextState();
    void requestAll();
    void requestStream(bool capture, quint32 index);
    void store(const AudioStream& stream);
    void remove(bool capture, quint32 index);
    void changed();

    std::unique_ptr<QtPulseMainloop> loop_;
    // Where a server may answer: taken once, looked at again at each try.
    PulseServerPresence::Search search_;
    pa_context* context_ = nullptr;
    bool ready_ = false;
    // Keyed by direction and index: playback and capture streams number apart.
    QHash<quint64, AudioStream> streams_;
    QTimer reconnect_;
    // The quick look after a server that was connected went away stays on the timer.
    bool quickRetry_ = false;
    bool ticked_ = false;
    // Once ticks come: the milliseconds before the next look; negative while none is waiting.
    qint64 untilNextTry_ = -1;
    QTimer notify_;
    QByteArray machineId_;
};

} // namespace lullwick
