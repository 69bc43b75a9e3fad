// SPDX-License-Identifier: GPL-3.0-or-later
#include "OtherAppsRule.h"

namespace lullwick {

// Maps each mode to its stored text and back; the reverse lookup runs allModes through this
// switch, so a mode missing from allModes could be written but not read back.
std::string_view OtherAppsRule::rawValue(Mode mode) {
    switch (mode) {
    case Mode::leaveAlone:
        return "leaveAlone";
    case Mode::preview:
        return "preview";
    case Mode::hide:
        return "hide";
    case Mode::quit:
        return "quit";
    }
    return {};
}

std::optional<OtherAppsRule::Mode> OtherAppsRule::modeFromRawValue(std::string_view raw) {
    for (Mode mode : allModes) {
        if (rawValue(mode) == raw) {
            return mode;
        }
    }
    return std::nullopt;
}

} // namespace lullwick
