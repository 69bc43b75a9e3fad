// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AudioStream.h"

#include <QList>
#include <QObject>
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

signals:
    /// The list or a stream's state changed; sent once per batch of changes.
    void streamsChanged();
};

} // namespace lullwick
