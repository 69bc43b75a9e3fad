// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "monitor/audio/AudioActivity.h"

#include <QHash>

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

private:
    QList<AudioStream> streams_;
    QHash<qint32, qint32> parents_;
};

} // namespace lullwick
