// SPDX-License-Identifier: GPL-3.0-or-later
#include "AudioActivity.h"

namespace lullwick {

// Supplies defaults for an abstract stream source; a tick does nothing unless overridden.
AudioActivity::AudioActivity(QObject* parent) : QObject(parent) {}
AudioActivity::~AudioActivity() = default;

void AudioActivity::tickPassed(Duration) {}

} // namespace lullwick
