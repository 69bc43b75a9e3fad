// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "monitor/audio/AudioActivity.h"

#include <QHash>
#include <vector>

namespace lullwick {

/// Streams set by a test; each change is reported at once.
class InMemoryAudioActivity final : public AudioActivity {
    Q_OBJECT
public:
    using AudioActivity::AudioActivity;

    QList<AudioStream> streams() const override { return streams_; }
    std::optional<qint32> parentProcess(qint32 processIdentifier) const override;
    void setStreams(QList<AudioStream> streams);
    void setParent(qint32 processIdentifier, qint32 parent);
    void tickPassed(Duration elapsed) override { ticks_.push_back(elapsed); }
    /// The time since the last tick, as each tick gave it.
    const std::vector<Duration>& ticks() const { return ticks_; }

private:
    QList<AudioStream> streams_;
    QHash<qint32, qint32> parents_;
    std::vector<Duration> ticks_;
};

} // namespace lullwick
