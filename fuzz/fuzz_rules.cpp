// SPDX-License-Identifier: GPL-3.0-or-later
#include "RoundTrip.h"
#include "core/AppRuleStoredForm.h"

// Runs the shared round-trip check on the stored list of per-app rules.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    lullwick::fuzz::checkRoundTrip<std::vector<lullwick::AppRule>>(data, size);
    return 0;
}
