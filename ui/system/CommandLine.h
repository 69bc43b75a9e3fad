// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/settings/SettingsTab.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <core/Pause.h>
#include <optional>

namespace lullwick {

/// What one start of `lullwick` was asked to do. The options act like the menu's items on the
/// Lullwick that runs; none of them is a setting.
struct CommandLine {
    Q_DECLARE_TR_FUNCTIONS(CommandLine)

public:
    enum class Kind {
        /// No option: run Lullwick, or show the settings of the one that runs.
        launch,
        help,
        version,
        showSettings,
        enable,
        disable,
        pause,
        resume,
        status,
        /// The arguments could not be read; `errorText()` says why.
        usageError,
    };

    Kind kind = Kind::launch;
    /// For `showSettings`: the tab to open, none for the one shown last.
    std::optional<SettingsTab> tab;
    /// For `pause`.
    std::optional<Pause::Length> pauseLength;

    /// Reads `arguments` without the program name. Qt's own start options (`-platform`,
    /// `-style`, `-session`, …) are let through for `QApplication`.
    static CommandLine parse(const QStringList& arguments);

    /// Whether the request is for the Lullwick that runs, over the session bus.
    bool isRequest() const;

    /// The usage error, in the user's language, for a `usageError`.
    QString errorText() const;
    /// The `--help` text, in the user's language.
    static QString helpText();
    static QString versionText(const QString& version);

    /// The word of the command line and the bus for a pause length: "15m", "1h", "3h" or
    /// "tomorrow".
    static QString pauseWord(Pause::Length length);
    static std::optional<Pause::Length> pauseLengthFromWord(const QString& word);

private:
    enum class Problem { unknownOption, missingValue, badTab, badLength, unexpected, twoRequests };
    static CommandLine failure(Problem problem, QString argument);

    Problem problem_ = Problem::unknownOption;
    QString argument_;
};

} // namespace lullwick
