// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MemoryReading.h"

#include <optional>
#include <string_view>

/// The kernel's memory files read as values. Pure functions: anything not in the kernel's form
/// is none, never a guess.
namespace lullwick::MemoryTexts {

/// `/proc/pressure/memory`: a "some" line and, on most kernels, a "full" line, each with
/// avg10=, avg60=, avg300= and total= fields. None without a readable "some" line.
std::optional<MemoryPressure> pressure(std::string_view text);

/// `/proc/meminfo`: MemAvailable and MemTotal in kB. None when either is missing (kernels
/// before 3.14 have no MemAvailable) or the total is 0.
std::optional<MemoryAvailability> availability(std::string_view text);

} // namespace lullwick::MemoryTexts
