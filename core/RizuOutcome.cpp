// SPDX-License-Identifier: GPL-3.0-or-later
#include "RizuOutcome.h"

namespace lullwick {

// Maps outcome cases to their names and back. The reverse lookup walks allCases and compares with
// what the switch returns, so each name is written once. A new case is found by name only when
// both the switch and allCases know it.
std::string_view RizuOutcome::caseName(Case outcomeCase) {
    switch (outcomeCase) {
    case Case::pending:
        return "pending";
    case Case::hidden:
        return "hidden";
    case Case::quit:
        return "quit";
    case Case::quitAfterWaiting:
        return "quitAfterWaiting";
    case Case::closedMeanwhile:
        return "closedMeanwhile";
    case Case::unchecked:
        return "unchecked";
    case Case::previewed:
        return "previewed";
    case Case::failed:
        return "failed";
    }
    return {};
}

std::optional<RizuOutcome::Case> RizuOutcome::caseFromName(std::string_view name) {
    for (Case outcomeCase : allCases) {
        if (caseName(outcomeCase) == name) {
            return outcomeCase;
        }
    }
    return std::nullopt;
}

} // namespace lullwick
