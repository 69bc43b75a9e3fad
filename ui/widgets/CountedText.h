// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>

namespace lullwick {

/// `source`, a text with "%n" marked for numerus translation in `context`, translated for
/// `count`. Without a catalogue for the user's language Qt gives back `source` for every count,
/// so English then takes `singular` for a count of 1 and `source` otherwise. "%n" stands for
/// the count in plain digits in both.
QString countedText(const char* context, const char* source, const char* singular,
                    std::int64_t count);

} // namespace lullwick
