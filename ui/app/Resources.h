// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace lullwick {

/// Makes the images compiled into the ui library reachable under ":/"; safe to call again.
void loadResources();

} // namespace lullwick
