// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>

namespace lullwick {

/// One stream of the sound server, as plain values.
struct AudioStream {
    /// The server's index; unique among streams of one direction while the stream lives.
    quint32 index = 0;
    /// A microphone (or other input) being recorded; otherwise sound being played.
    bool capture = false;
    /// Paused by its app.
    bool corked = false;
    /// The process that made it; -1 when the server does not tell or it is another machine's.
    qint32 processIdentifier = -1;
    /// The app ID the sandbox gave the stream (a Flatpak app's ID); empty outside a sandbox.
    QString applicationId;

    friend bool operator==(const AudioStream&, const AudioStream&) = default;
};

} // namespace lullwick
