// SPDX-License-Identifier: GPL-3.0-or-later
#include "RizuFailure.h"

namespace lullwick {

// Gives each failure its stored text and finds a failure by exact comparison with that text, going
// through allRizuFailures, so one left out of that array would be written but rejected on reading.
std::string_view rawValue(RizuFailure failure) {
    switch (failure) {
    case RizuFailure::cameToFront:
        return "cameToFront";
    case RizuFailure::didNotHide:
        return "didNotHide";
    case RizuFailure::refused:
        return "refused";
    case RizuFailure::stillRunning:
        return "stillRunning";
    }
    return {};
}

std::optional<RizuFailure> rizuFailureFromRawValue(std::string_view raw) {
    for (RizuFailure failure : allRizuFailures) {
        if (rawValue(failure) == raw) {
            return failure;
        }
    }
    return std::nullopt;
}

} // namespace lullwick
