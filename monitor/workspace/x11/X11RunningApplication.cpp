// SPDX-License-Identifier: GPL-3.0-or-later
#include "X11RunningApplication.h"

#include "X11Workspace.h"

namespace lullwick {

// Answers questions about one app instance from stored state and passes hide and quit requests to
// the workspace, which holds the connection; neither goes through once terminated or without a
// workspace.
X11RunningApplication::X11RunningApplication(X11Workspace* workspace, qint32 processIdentifier,
                                             QString appId, std::optional<QString> displayName)
    : workspace_(workspace), processIdentifier_(processIdentifier), appId_(std::move(appId)),
      displayName_(std::move(displayName)) {}

std::optional<QString> X11RunningApplication::bundleIdentifier() const {
    // An empty app ID is reported as none, so callers never receive an empty identifier.
    if (appId_.isEmpty()) {
        return std::nullopt;
    }
    return appId_;
}

void X11RunningApplication::hide() {
    if (workspace_ != nullptr && !terminated_) {
        workspace_->hideInstance(*this);
    }
}

bool X11RunningApplication::terminate() {
    if (workspace_ == nullptr || terminated_) {
        return false;
    }
    return workspace_->terminateInstance(*this);
}

} // namespace lullwick
