// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "monitor/workspace/session/WorkspaceBackend.h"

namespace lullwick {

/// The workspace on GNOME under Wayland: the windows of Lullwick's GNOME Shell extension. Made
/// whenever the session bus is there, also while the extension is missing or off, so that
/// Lullwick can say so; null without a session bus.
WorkspaceBackend gnomeShellBackend();

} // namespace lullwick
