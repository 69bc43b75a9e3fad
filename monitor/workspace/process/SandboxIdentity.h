// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>
#include <QString>
#include <optional>

namespace lullwick {

/// The app ID a sandbox records for the processes it runs.
namespace SandboxIdentity {

/// The "name" of the `[Application]` group of a .flatpak-info text; none without one.
std::optional<QString> appIdFromFlatpakInfo(QByteArrayView text);
/// NAME of a cgroup path component "snap.NAME.…" in a /proc/PID/cgroup text; none without one.
std::optional<QString> appIdFromCgroup(QByteArrayView text);
/// The app ID of a running process from its flatpak record, else its snap cgroup; none when it
/// runs in neither or the files cannot be read.
std::optional<QString> appIdOfProcess(qint32 processIdentifier);

} // namespace SandboxIdentity

} // namespace lullwick
