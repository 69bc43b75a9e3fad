// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <optional>

namespace lullwick {

/// Whether Lullwick opens when the user logs in.
class LoginItemService {
public:
    enum class Status { notRegistered, enabled, requiresApproval, notFound };

    LoginItemService() = default;
    LoginItemService(const LoginItemService&) = delete;
    LoginItemService& operator=(const LoginItemService&) = delete;
    virtual ~LoginItemService() = default;

    /// The current registration, read afresh on every call.
    virtual Status status() const = 0;
    /// Makes Lullwick open at login. None on success, otherwise a description of the failure
    /// fit to show to the user.
    virtual std::optional<QString> registerItem() = 0;
    /// Stops Lullwick opening at login. None on success (also when it was not registered),
    /// otherwise a description of the failure.
    virtual std::optional<QString> unregisterItem() = 0;
    /// Shows the user where the desktop keeps its login items; does nothing where there is no
    /// such place.
    virtual void openSystemSettingsLoginItems() = 0;
};

} // namespace lullwick
