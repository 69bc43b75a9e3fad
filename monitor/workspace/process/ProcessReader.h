// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>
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

// The steps of the two readers, open for tests of kernels without the newer files.

/// Pss_Anon + Pss_Shmem + SwapPss of an smaps_rollup text, in bytes; none without Pss_Anon.
std::optional<quint64> footprintFromSmapsRollup(QByteArrayView text);
/// RssAnon + VmSwap of a status text, in bytes; none without RssAnon (a zombie, a kernel
/// thread).
std::optional<quint64> footprintFromStatus(QByteArrayView text);
/// The parent id of a stat text, whose command name may hold spaces and parentheses; none
/// when the text does not have that form.
std::optional<qint32> parentFromStat(QByteArrayView text);
/// Direct children found by reading the parent of every process in /proc; ascending. One pass
/// answers the calls of the next 100 ms, so a process started meanwhile may be missed.
QList<qint32> childProcessIdentifiersByScan(qint32 processIdentifier);

} // namespace ProcessReader

} // namespace lullwick
