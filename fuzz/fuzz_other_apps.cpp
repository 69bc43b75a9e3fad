// SPDX-License-Identifier: GPL-3.0-or-later
#include "RoundTrip.h"
#include "core/OtherAppsRuleStoredForm.h"

// Runs the shared round-trip check on the stored rule for other apps.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    lullwick::fuzz::checkRoundTrip<lullwick::OtherAppsRule>(data, size);
    return 0;
}
