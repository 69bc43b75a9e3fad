// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "monitor/workspace/session/WorkspaceBackend.h"

#include <QList>

namespace lullwick {

/// The wlroots backend's entries for the workspace factory: the desktops built on wlroots by
/// their names, and any other Wayland session that names sway's IPC socket (sway started by
/// hand sets $SWAYSOCK but not $XDG_CURRENT_DESKTOP). Each makes a `ToplevelWorkspace` over a
/// `WlrToplevelSource`, with sway's IPC where the session names its socket; none when the
/// Wayland display cannot be reached.
QList<WorkspaceBackend> wlrWorkspaceBackends();

} // namespace lullwick
