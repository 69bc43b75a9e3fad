// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/app/LateAudioActivity.h"

namespace lullwick {

// Each call tests the one owned pointer that attach fills; until then queries give empty results
// and ticks are dropped, not saved up.
LateAudioActivity::~LateAudioActivity() = default;

// A null source is ignored too, and leaves the place free for a later call.
void LateAudioActivity::attach(std::unique_ptr<AudioActivity> source) {
    if (source_ || !source) {
        return;
    }
    source_ = std::move(source);
    connect(source_.get(), &AudioActivity::streamsChanged, this, &AudioActivity::streamsChanged);
    // Listeners that read the empty list earlier must ask again.
    emit streamsChanged();
}

QList<AudioStream> LateAudioActivity::streams() const {
    return source_ ? source_->streams() : QList<AudioStream>{};
}

std::optional<qint32> LateAudioActivity::parentProcess(qint32 processIdentifier) const {
    return source_ ? source_->parentProcess(processIdentifier) : std::nullopt;
}

void LateAudioActivity::tickPassed(Duration elapsed) {
    if (source_) {
        source_->tickPassed(elapsed);
    }
}

} // namespace lullwick
