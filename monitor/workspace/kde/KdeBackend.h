// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "monitor/workspace/session/WorkspaceBackend.h"

namespace lullwick {

/// The workspace on KDE Plasma under Wayland: KWin's window list. A KWin that does not permit
/// Lullwick still gets this workspace, which then says so; only a display that cannot be
/// reached leaves the choice to the others.
WorkspaceBackend kdeBackend();

} // namespace lullwick
