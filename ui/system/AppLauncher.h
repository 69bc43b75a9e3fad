// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <functional>

namespace lullwick {

/// Starts installed apps from their desktop entries, the way the desktop would.
class AppLauncher {
public:
    enum class Result {
        started,
        /// The desktop file is gone, is no application entry, or its `TryExec` program is not
        /// there.
        missing,
        /// The entry names nothing that could be started.
        failed,
        /// The app runs in a terminal, and the desktop names none.
        noTerminal,
    };
    using Done = std::function<void(Result)>;

    AppLauncher() = default;
    AppLauncher(const AppLauncher&) = delete;
    AppLauncher& operator=(const AppLauncher&) = delete;
    virtual ~AppLauncher() = default;

    /// Starts the app of the desktop file at `path`; `done` is called once with the result, on
    /// the main thread, perhaps before this returns.
    virtual void launch(const QString& path, Done done) = 0;
};

} // namespace lullwick
