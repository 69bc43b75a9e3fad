// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TerminalJobs.h"

#include <QByteArrayView>
#include <QString>
#include <optional>
#include <string>

namespace lullwick {

/// The terminal jobs of local processes, read from /proc.
class ProcTerminalJobs final : public TerminalJobs {
public:
    /// What one process's stat says about its terminal.
    struct TerminalStat {
        qint32 processGroup = 0;
        qint32 session = 0;
        /// The controlling terminal's device number; 0 without one.
        qint64 terminal = 0;
        /// The terminal's foreground process group; -1 without a terminal.
        qint32 foregroundGroup = -1;
    };

    /// How many processes one question reads at most.
    static constexpr int processLimit = 500;

    /// Reads the process folders under `procRoot`, laid out as /proc is.
    explicit ProcTerminalJobs(QString procRoot = QStringLiteral("/proc"));

    bool runsCommand(const QList<qint32>& processIdentifiers) const override;

    /// The terminal fields of a stat text, whose command name may hold spaces and parentheses;
    /// none when the text does not have that form.
    static std::optional<TerminalStat> terminalFromStat(QByteArrayView text);
    /// Whether the device number is that of a pseudo-terminal's side a shell runs in.
    static bool isPseudoTerminal(qint64 terminal);
    /// Whether a process in `process`'s state shows a command in the foreground of a terminal
    /// that is not `ownTerminal`, the one the app runs in.
    static bool showsForegroundCommand(const TerminalStat& process, qint64 ownTerminal);

private:
    std::string root_;
};

} // namespace lullwick
