// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AudioStream.h"

#include <QList>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace lullwick {

/// What an app is doing with sound that makes it in use.
struct AudioUse {
    bool playing = false;
    bool recording = false;

    bool inUse() const { return playing || recording; }
    friend bool operator==(const AudioUse&, const AudioUse&) = default;
};

/// One running instance as the mapping needs it.
struct AudioInstance {
    std::string bundleIdentifier;
    /// -1 when unknown.
    qint32 processIdentifier = -1;
};

/// Which apps have a stream that makes them in use: a playback stream that is not corked, or
/// any capture stream. A stream belongs to the instance whose process made it or is one of its
/// ancestors (browsers play from a child process), found through `parentOf`; failing that, to
/// the app whose ID the sandbox gave the stream. Apps without such a stream are left out.
std::map<std::string, AudioUse>
audioUseByApp(const QList<AudioStream>& streams, const QList<AudioInstance>& instances,
              const std::function<std::optional<qint32>(qint32)>& parentOf);

} // namespace lullwick
