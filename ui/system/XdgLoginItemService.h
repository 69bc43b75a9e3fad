// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/system/LoginItemService.h"

namespace lullwick {

/// Open at Login through XDG autostart: a desktop entry named after Lullwick's app ID in the
/// user's autostart folder. "Requires approval" never occurs here.
class XdgLoginItemService : public LoginItemService {
public:
    /// `configHome` is the user's configuration folder (the autostart folder lies inside it);
    /// `executablePath` the program that the entry starts.
    XdgLoginItemService(QString configHome, QString executablePath);

    /// The configuration folder of the XDG rules ($XDG_CONFIG_HOME when it is absolute, else
    /// ~/.config) and the running executable.
    static XdgLoginItemService forCurrentUser();

    /// notFound when the executable cannot be located; enabled when the entry exists, starts
    /// a Lullwick that is still there and is neither hidden nor switched off by the desktop;
    /// notRegistered otherwise.
    Status status() const override;
    /// Fails, leaving the file as it is, when an entry of the same name starts another program.
    std::optional<QString> registerItem() override;
    /// Removes only an entry that starts Lullwick; someone else's file of the same name stays.
    std::optional<QString> unregisterItem() override;
    /// Opens the autostart folder in the file manager.
    void openSystemSettingsLoginItems() override;

    QString entryPath() const;

private:
    static QString programOf(const QString& execValue);
    bool isThisExecutable(const QString& program) const;
    /// Whether the entry names Lullwick, so that Lullwick may rewrite or remove it.
    bool isOurs(const QString& execValue) const;
    /// Whether the entry would start a Lullwick that is there: this executable, or a `lullwick`
    /// that exists and may be run.
    bool startsLullwick(const QString& execValue) const;
    bool executableExists() const;

    QString configHome_;
    QString executablePath_;
};

} // namespace lullwick
