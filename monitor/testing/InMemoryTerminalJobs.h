// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "monitor/workspace/process/TerminalJobs.h"

#include <QHash>
#include <QSet>

namespace lullwick {

/// Processes set by a test as running a command; counts the questions asked about each.
class InMemoryTerminalJobs final : public TerminalJobs {
public:
    bool runsCommand(const QList<qint32>& processIdentifiers) const override;

    void setRunsCommand(qint32 processIdentifier, bool runs);
    /// How often a question named the process.
    int questionsAbout(qint32 processIdentifier) const { return asked_.value(processIdentifier); }

private:
    QSet<qint32> running_;
    mutable QHash<qint32, int> asked_;
};

} // namespace lullwick
