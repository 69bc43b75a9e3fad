// SPDX-License-Identifier: GPL-3.0-or-later
#include "InMemoryRunningApplication.h"

#include "InMemoryWorkspace.h"

namespace lullwick {

// Records requests and lets flags decide their effect, while reports and endings go through the
// workspace. The UTF-8 identifier is built from the member because the parameter has already been
// moved from, which relies on the declaration order of the two members.
InMemoryRunningApplication::InMemoryRunningApplication(std::optional<QString> bundleIdentifier,
                                                       std::optional<QString> localizedName,
                                                       qint32 processIdentifier, bool regular)
    : bundleIdentifier_(std::move(bundleIdentifier)),
      bundleIdentifierUtf8_(bundleIdentifier_ ? std::optional(bundleIdentifier_->toStdString())
                                              : std::nullopt),
      localizedName_(std::move(localizedName)), processIdentifier_(processIdentifier),
      regular_(regular) {}

void InMemoryRunningApplication::hide() {
    ++hideRequests_;
    if (!followsHide_ || terminated_) {
        return;
    }
    hidden_ = true;
    // A second hide finds the app no longer active, so the deactivation is not reported twice.
    if (active_) {
        active_ = false;
        if (workspace_) {
            workspace_->reportLater(&Workspace::applicationDeactivated, shared_from_this());
        }
    }
}

bool InMemoryRunningApplication::terminate() {
    ++terminateRequests_;
    if (!terminateDelivered_) {
        return false;
    }
    // Without a workspace the request still counts as delivered, but the app stays.
    if (quitsOnTerminate_ && workspace_) {
        workspace_->endLater(shared_from_this());
    }
    return true;
}

} // namespace lullwick
