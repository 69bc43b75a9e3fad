// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <functional>

namespace lullwick {

/// Tells the user something through the desktop's notifications, without waiting for them.
class Notifier {
public:
    struct Notice {
        QString summary;
        QString body;
        /// The text of the one action offered; empty: the notice offers none.
        QString actionLabel;
    };
    /// Called when the user chose the notice's action.
    using Chosen = std::function<void()>;

    Notifier() = default;
    Notifier(const Notifier&) = delete;
    Notifier& operator=(const Notifier&) = delete;
    virtual ~Notifier() = default;

    /// Shows `notice`; a desktop without notifications shows nothing and says nothing.
    /// `chosen` is called at most once, on the main thread, if the action is chosen.
    virtual void notify(const Notice& notice, Chosen chosen) = 0;
};

} // namespace lullwick
