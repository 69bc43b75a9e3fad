// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>

namespace lullwick {

/// Whether an app has a command running in a terminal of its own: a job the user started in
/// it, which closing the app would end. Read when asked, on the main thread.
class TerminalJobs {
public:
    TerminalJobs() = default;
    TerminalJobs(const TerminalJobs&) = delete;
    TerminalJobs& operator=(const TerminalJobs&) = delete;
    virtual ~TerminalJobs() = default;

    /// Whether a descendant of one of the processes has a pseudo-terminal, other than the one
    /// the process itself runs in, whose foreground process group is not its session's own
    /// (the shell's). Ids that are not positive are skipped.
    virtual bool runsCommand(const QList<qint32>& processIdentifiers) const = 0;
};

} // namespace lullwick
