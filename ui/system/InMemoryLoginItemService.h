// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/system/LoginItemService.h"

namespace lullwick {

/// A login-item service that keeps its status in memory; failures can be arranged.
class InMemoryLoginItemService : public LoginItemService {
public:
    Status status() const override { return status_; }
    std::optional<QString> registerItem() override;
    std::optional<QString> unregisterItem() override;
    void openSystemSettingsLoginItems() override { ++openedSettingsCount; }

    void setStatus(Status status) { status_ = status; }
    /// While set, register and unregister fail with this description and change nothing.
    std::optional<QString> failure;
    /// The status a successful register leads to.
    Status statusAfterRegister = Status::enabled;
    int openedSettingsCount = 0;

private:
    Status status_ = Status::notRegistered;
};

} // namespace lullwick
