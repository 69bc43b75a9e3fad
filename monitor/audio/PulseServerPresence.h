// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace lullwick {

/// Whether a sound server may answer this user's client library, told from where the library
/// looks for one; without one, opening the library and its codecs would buy nothing.
namespace PulseServerPresence {

/// The places the client library looks in, as its environment names them.
struct Places {
    /// PULSE_SERVER: a server named outright.
    QString namedServer;
    /// The folder of the default socket: PULSE_RUNTIME_PATH, else XDG_RUNTIME_DIR/pulse; empty
    /// when neither is set (the library then has older places of its own).
    QString runtimeFolder;
    /// The client configuration files, any of which may name a default server.
    QStringList clientConfigurations;
    /// The socket of a system-wide server.
    QString systemSocket;
    /// A folder whose drop-in files (`*.conf`) are client configurations too; listed at each
    /// look, as files come and go there.
    QString clientConfigurationFolder;
};

/// The places of this process's environment, which stay as they are for the life of the
/// process: they can be taken once and looked at again and again.
Places ofProcess();

/// A server is named, a configuration names one, a socket is where the library looks, or the
/// library would look where this cannot tell.
bool mayAnswer(const Places& places);

} // namespace PulseServerPresence

} // namespace lullwick
