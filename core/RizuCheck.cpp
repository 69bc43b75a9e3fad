// SPDX-License-Identifier: GPL-3.0-or-later
#include "RizuCheck.h"

namespace lullwick::RizuCheck {

// Sets the wait before an app is looked at again and turns what is then seen into an outcome,
// keeping no state.
Duration delay(AppRule::Action action) {
    return action == AppRule::Action::quit ? 20.0 : 3.0;
}

RizuOutcome outcome(AppRule::Action action, bool isTerminated, bool isHidden, bool isActive) {
    if (action == AppRule::Action::quit) {
        return isTerminated ? RizuOutcome::quit() : RizuOutcome::failed(RizuFailure::stillRunning);
    }
    // Tested before isHidden, which can hold trivially when no instance is left running.
    if (isTerminated) {
        return RizuOutcome::closedMeanwhile();
    }
    if (isHidden) {
        return RizuOutcome::hidden();
    }
    return RizuOutcome::failed(isActive ? RizuFailure::cameToFront : RizuFailure::didNotHide);
}

} // namespace lullwick::RizuCheck
