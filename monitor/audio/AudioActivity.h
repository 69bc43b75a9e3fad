// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AudioStream.h"

#include <QList>
#include <QObject>
// moc cannot parse the C++20 library headers the core pulls in, and needs none of them.
#ifndef Q_MOC_RUN
#include "core/Instant.h"
#endif
#include <optional>

namespace lullwick {

/// The sound server's playback and capture streams, kept current from its change events.
/// Used on the main thread only.
class AudioActivity : public QObject {
    Q_OBJECT
public:
    explicit AudioActivity(QObject* parent = nullptr);
    AudioActivity(const AudioActivity&) = delete;
    AudioActivity& operator=(const AudioActivity&) = delete;
    ~AudioActivity() override;

    /// The streams known now; empty without a sound server. Costs no request.
    virtual QList<AudioStream> streams() const = 0;
    /// The parent of a local process, to place a stream made by an app's child process; none
    /// when it ended or cannot be read.
    virtual std::optional<qint32> parentProcess(qint32 processIdentifier) const = 0;
    /// The engine's tick came, `elapsed` seconds after the last one. Once ticks come, a source
    /// that waits to look for its server again looks at the first tick after its wait, rather
    /// than waking the program on a timer of its own.
    virtual void tickPassed(Duration elapsed);

signals:
    /// The list or a stream's state changed; sent once per batch of changes.
    void streamsChanged();
};

} // namespace lullwick
