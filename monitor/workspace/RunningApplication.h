// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace lullwick {

/// One running instance of an app (one process, or one remote client). A live object: it
/// reports its current state long after it was listed, and that state changes only between
/// turns of the event loop, so repeated reads within one pass agree.
class RunningApplication {
public:
    RunningApplication() = default;
    RunningApplication(const RunningApplication&) = delete;
    RunningApplication& operator=(const RunningApplication&) = delete;
    virtual ~RunningApplication() = default;

    /// Shown in the taskbar: only regular apps are ever tidied.
    virtual bool isRegular() const = 0;
    /// The app ID; none when it has none, and such an app is skipped everywhere.
    virtual std::optional<QString> bundleIdentifier() const = 0;
    /// The same ID in UTF-8, as the engine keys apps, valid while the object lives. Every tick
    /// reads it for every app, so it is kept rather than converted each time. Neither form
    /// changes while the object lives.
    virtual std::optional<std::string_view> bundleIdentifierUtf8() const = 0;
    /// The display name; none when it has none (callers use the bundle identifier).
    virtual std::optional<QString> localizedName() const = 0;
    /// The process id; -1 when it is not known (a remote client), and then never measured.
    virtual qint32 processIdentifier() const = 0;
    /// The app in front.
    virtual bool isActive() const = 0;
    virtual bool isHidden() const = 0;
    /// True once the process ended; the object stays usable.
    virtual bool isTerminated() const = 0;
    /// Asks the app to hide; there is no answer.
    virtual void hide() = 0;
    /// Asks the app to quit, so it can ask about unsaved work; false when the request could not
    /// be delivered to any of its windows. Never kills.
    virtual bool terminate() = 0;
    /// A question the app asked after the last quit request (about unsaved work, say) is still
    /// open: the request waits for the person's answer. False where the backend cannot tell.
    virtual bool isAnsweringQuit() const { return false; }
};

using RunningApplicationPtr = std::shared_ptr<RunningApplication>;

} // namespace lullwick
