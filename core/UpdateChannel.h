// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <functional>
#include <string>

namespace lullwick {

/// The two update feeds. The host of both is a setting of the build.
class UpdateChannel {
public:
    enum Value { stable, beta };

    static constexpr std::array<Value, 2> allCases{stable, beta};

    constexpr UpdateChannel(Value value) : value_(value) {}
    /// Comparisons and switches go through the case.
    constexpr operator Value() const { return value_; }
    constexpr Value value() const { return value_; }

    /// The HTTPS address of the channel's update feed.
    std::string feedURL() const;

private:
    Value value_;
};

} // namespace lullwick

template <> struct std::hash<lullwick::UpdateChannel> {
    std::size_t operator()(lullwick::UpdateChannel channel) const noexcept {
        return std::hash<int>{}(static_cast<int>(channel.value()));
    }
};
