// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace lullwick {

/// Why a stored JSON document could not be read. The message names the member at fault.
struct DecodingError {
    std::string message;
    friend bool operator==(const DecodingError&, const DecodingError&) = default;
};

} // namespace lullwick
