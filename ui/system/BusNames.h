// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

/// Where the Lullwick that runs is found on the session bus.
namespace lullwick::BusNames {

inline const QString service = QStringLiteral("app.lullwick.Lullwick");
inline const QString path = QStringLiteral("/app/lullwick/Lullwick");
inline const QString interface = QStringLiteral("app.lullwick.Lullwick");
/// An argument outside the values a method takes.
inline const QString invalidArgs = QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs");
/// The request is refused in the program's current state, as the menu greys the item out.
inline const QString notAvailable = QStringLiteral("app.lullwick.Lullwick.Error.NotAvailable");

} // namespace lullwick::BusNames
