// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Calendar.h"

#include <QTimeZone>

namespace lullwick {

/// Day arithmetic in a real time zone, by default the system's.
class SystemCalendar : public Calendar {
public:
    /// The system's time zone, read once now.
    SystemCalendar();
    explicit SystemCalendar(const QTimeZone& zone);

    /// The same local time on the next day (Qt moves a time that falls into a clock change
    /// forward); none when the zone cannot represent it.
    std::optional<Instant> addingOneDay(Instant from) const override;
    /// The first instant of the local day that contains `at`, which is not midnight on a day
    /// whose clocks change at midnight. `at` itself when the zone cannot say.
    Instant startOfDay(Instant at) const override;

    const QTimeZone& timeZone() const { return zone_; }

private:
    QTimeZone zone_;
};

} // namespace lullwick
