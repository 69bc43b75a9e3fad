// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AppLauncher.h"

namespace lullwick {

struct DesktopEntry;

/// Starts an app as the desktop would: over the session bus when its entry says it is
/// D-Bus activatable, else its `Exec` line split by the desktop-entry rules and run directly,
/// never through a shell.
class DesktopAppLauncher final : public AppLauncher {
public:
    void launch(const QString& path, Done done) override;

private:
    static void runExec(const DesktopEntry& entry, const Done& done);
};

} // namespace lullwick
