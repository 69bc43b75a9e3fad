// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace lullwick {

/// Orders version texts such as "1.2", "1.10.0" and "2.0-beta.3": dot-separated numbers compared
/// by value (missing parts count as 0), and a version with a pre-release tail after "-" coming
/// before the same version without one. Negative, zero or positive like a three-way comparison.
int compareVersions(const QString& a, const QString& b);

} // namespace lullwick
