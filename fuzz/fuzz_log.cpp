// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the log decoder. Whatever decodes must survive a write and a read
// unchanged, and the log operations must hold on any log the decoder accepts.

#include "core/RizuLogStoredForm.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using lullwick::RizuLog;
using lullwick::StoredForm;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto decoded = StoredForm<RizuLog>::decode(bytes);
    if (!decoded.ok()) {
        return 0;
    }

    std::string encoded = StoredForm<RizuLog>::encode(*decoded);
    auto reread = StoredForm<RizuLog>::decode(encoded);
    if (!reread.ok() || !(*reread == *decoded)) {
        std::abort();
    }
    if (StoredForm<RizuLog>::encode(*reread) != encoded) {
        std::abort();
    }

    // Sanitizers watch the operations on whatever the store could load.
    RizuLog log = *decoded;
    log.markPendingUnchecked();
    for (const auto& entry : decoded->entries) {
        log.appTerminated(entry.bundleIdentifier, entry.date + 1);
        log.resolve(entry.id, lullwick::RizuOutcome::quit(), entry.date);
    }
    if (!decoded->entries.empty()) {
        log.add(decoded->entries.front());
        if (log.entries.size() > RizuLog::limit) {
            std::abort();
        }
    }
    return 0;
}
