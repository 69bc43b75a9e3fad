// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Notifier.h"

#include <vector>

namespace lullwick {

/// Notifications for tests: records each notice, and chooses its action when told to.
class InMemoryNotifier final : public Notifier {
public:
    void notify(const Notice& notice, Chosen chosen) override {
        shown_.push_back({notice, std::move(chosen)});
    }
    std::size_t count() const { return shown_.size(); }
    const Notice& notice(std::size_t index) const { return shown_.at(index).notice; }
    /// Does what the user choosing the action of notice `index` does.
    void choose(std::size_t index) {
        if (Chosen chosen = std::exchange(shown_.at(index).chosen, nullptr)) {
            chosen();
        }
    }

private:
    struct Shown {
        Notice notice;
        Chosen chosen;
    };
    std::vector<Shown> shown_;
};

} // namespace lullwick
