// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>
#include <optional>
#include <vector>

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

/// The same look, taken again and again at the same places: the paths are encoded once, and a
/// configuration file that named no server is not read again while its stamp (device, inode,
/// size, modification and change times) stays as it was. A stamp less than `unsettled` older
/// than the file system's clock could still hide a change within the same tick of that clock,
/// so such a file is read again at the next look.
class Search {
public:
    static constexpr qint64 unsettledNs = 2'000'000'000;

    /// `fileSystemNow`: the clock that stamps files, in nanoseconds since the epoch; the
    /// kernel's coarse real-time clock unless given.
    explicit Search(const Places& places, std::function<qint64()> fileSystemNow = {});

    bool mayAnswer();
    /// The configuration files the last look opened.
    int filesRead() const { return filesRead_; }

private:
    struct Stamp {
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = 0;
        qint64 modifiedNs = 0;
        qint64 changedNs = 0;
        friend bool operator==(const Stamp&, const Stamp&) = default;
    };
    struct Configuration {
        QByteArray path;
        // As of the last look that read the file and found no server there, once settled.
        std::optional<Stamp> quiet;
    };

    bool namesDefaultServer(Configuration& configuration, qint64 settledBefore);
    bool dropInNamesDefaultServer(qint64 settledBefore);

    bool named_ = false;
    bool unknown_ = false;
    QByteArray runtimeSocket_;
    QByteArray systemSocket_;
    std::vector<Configuration> configurations_;
    QByteArray folder_;
    // The folder's `*.conf` files as last listed, while the folder keeps that stamp.
    std::optional<Stamp> folderStamp_;
    std::vector<Configuration> dropIns_;
    std::function<qint64()> fileSystemNow_;
    int filesRead_ = 0;
};

} // namespace PulseServerPresence

} // namespace lullwick
