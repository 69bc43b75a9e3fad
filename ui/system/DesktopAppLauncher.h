// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AppLauncher.h"

namespace lullwick {

struct DesktopEntry;

/// Starts an app as the desktop would: over the session bus when its entry says it is
/// D-Bus activatable, else its `Exec` line split by the desktop-entry rules and run directly,
/// never through a shell. The program is an absolute path or a name looked up on `PATH` (a
/// relative path is refused: it would depend on Lullwick's own folder); an entry whose
/// `TryExec` program is not there is not usable; the app runs in the entry's `Path` and, with
/// `Terminal=true`, in the desktop's terminal (`xdg-terminal-exec`, else Debian's
/// `x-terminal-emulator`).
class DesktopAppLauncher final : public AppLauncher {
public:
    void launch(const QString& path, Done done) override;

private:
    static void runExec(const DesktopEntry& entry, const Done& done);
};

} // namespace lullwick
