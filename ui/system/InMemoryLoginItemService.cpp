// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/system/InMemoryLoginItemService.h"

namespace lullwick {

// Registering and unregistering set the stored status at once, unless `failure` is set: then it is
// returned and the status stays as it was.
std::optional<QString> InMemoryLoginItemService::registerItem() {
    if (failure) {
        return failure;
    }
    status_ = statusAfterRegister;
    return std::nullopt;
}

std::optional<QString> InMemoryLoginItemService::unregisterItem() {
    if (failure) {
        return failure;
    }
    status_ = Status::notRegistered;
    return std::nullopt;
}

} // namespace lullwick
