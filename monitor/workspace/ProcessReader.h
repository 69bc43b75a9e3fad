#pragma once

#include <QList>
#include <optional>

namespace lullwick {

/// Facts about local processes, read from /proc.
namespace ProcessReader {

/// What goes away with the process: Pss_Anon + Pss_Shmem + SwapPss from smaps_rollup, else
/// RssAnon + VmSwap from status. None when the process ended or cannot be read.
std::optional<quint64> memoryFootprint(qint32 processIdentifier);

/// Direct children, from /proc/PID/task/*/children, else a scan of every /proc/*/stat.
/// Empty when there are none or they cannot be read.
QList<qint32> childProcessIdentifiers(qint32 processIdentifier);

} // namespace ProcessReader

} // namespace lullwick
