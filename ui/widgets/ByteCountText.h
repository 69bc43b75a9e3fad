// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLocale>
#include <QString>
#include <cstdint>

namespace lullwick {

/// A byte count as the memory figures of the interface show it: multiples of 1024, the unit
/// named ("bytes", "KB", "MB", "GB", "TB"), no fraction for bytes and KB, up to one digit for MB
/// and up to two above, grouped digits of `locale`; 0 reads "Zero KB". Counts beyond the largest
/// signed 64-bit value are shown as that value.
QString byteCountText(std::uint64_t bytes, const QLocale& locale = QLocale());

} // namespace lullwick
