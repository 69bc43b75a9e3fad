// SPDX-License-Identifier: GPL-3.0-or-later
#include "Pause.h"

namespace lullwick::Pause {

std::string_view Length::title() const {
    switch (value_) {
    case fifteenMinutes:
        return "15 Minutes";
    case oneHour:
        return "1 Hour";
    case threeHours:
        return "3 Hours";
    case untilTomorrow:
        return "Until Tomorrow";
    }
    return {};
}

Instant Length::end(Instant from, const Calendar& calendar) const {
    switch (value_) {
    case fifteenMinutes:
        return from + 900;
    case oneHour:
        return from + 3600;
    case threeHours:
        return from + 10800;
    case untilTomorrow:
        break;
    }
    Instant tomorrow = calendar.addingOneDay(from).value_or(from + 86400);
    Instant end = calendar.startOfDay(tomorrow);
    // On a day the zone skipped the same time tomorrow does not exist and may fall back into
    // today; a full day of seconds later lies in the day after.
    if (!(end > from)) {
        end = calendar.startOfDay(from + 86400);
    }
    return end > from ? end : from + 86400;
}

} // namespace lullwick::Pause
