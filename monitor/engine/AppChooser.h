// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace lullwick {

/// The dialog in which the user picks installed apps; the settings window provides it.
class AppChooser {
public:
    AppChooser() = default;
    AppChooser(const AppChooser&) = delete;
    AppChooser& operator=(const AppChooser&) = delete;
    virtual ~AppChooser() = default;

    /// Lets the user choose desktop files, several at once, starting in `startFolder`, with
    /// the confirming button "Add". The chosen paths in the dialog's order; none when the
    /// user cancelled.
    virtual std::optional<QStringList> chooseApplications(const QString& startFolder) = 0;
};

} // namespace lullwick
