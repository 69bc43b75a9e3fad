// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AppRule.h"
#include "Instant.h"
#include "RizuOutcome.h"

namespace lullwick::RizuCheck {

/// How long to wait after asking an app to act before looking again: 20 seconds for `quit`,
/// since an app may first ask the user to save changes, and 3 seconds for anything else.
Duration delay(AppRule::Action action);

/// The outcome an observation of the addressed instances means.
/// `isTerminated`: every instance has ended (also when there is none); `isHidden`: every
/// instance still running is hidden; `isActive`: an instance is in front. For a quit only
/// `isTerminated` counts: an app still in front is still running.
RizuOutcome outcome(AppRule::Action action, bool isTerminated, bool isHidden, bool isActive);

} // namespace lullwick::RizuCheck
