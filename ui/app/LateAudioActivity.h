// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "monitor/audio/AudioActivity.h"

#include <memory>

namespace lullwick {

/// Sound activity that stands in for the sound server's until that one is made, so the
/// program can show its icon before it connects. No streams until `attach`, then it answers
/// with the attached activity and passes on its reports.
class LateAudioActivity final : public AudioActivity {
    Q_OBJECT
public:
    using AudioActivity::AudioActivity;
    ~LateAudioActivity() override;

    /// Takes over `source` (once; a second call is ignored) and reports the streams as changed.
    void attach(std::unique_ptr<AudioActivity> source);
    /// The attached activity; null before.
    AudioActivity* attached() const { return source_.get(); }

    QList<AudioStream> streams() const override;
    std::optional<qint32> parentProcess(qint32 processIdentifier) const override;
    void tickPassed(Duration elapsed) override;

private:
    std::unique_ptr<AudioActivity> source_;
};

} // namespace lullwick
