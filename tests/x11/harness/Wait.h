// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace lullwick::test {

using namespace std::chrono_literals;

/// The deadline of every wait unless a test gives another: long enough for a loaded machine,
/// short enough that a fault fails quickly.
inline constexpr std::chrono::milliseconds kDefaultDeadline = 15s;

/// How long a test's own desktop server (Xvfb, a window manager, a compositor) may take to come
/// up: one that fails is seen at once, and a loaded two-core machine can take this long to start.
inline constexpr std::chrono::milliseconds kStartDeadline = 60s;

/// Makes the QCoreApplication that Qt's socket notifiers and timers need, once per process.
void ensureCoreApplication();

/// Runs the Qt event loop until `condition` holds or the deadline passes. Fails with "timed out
/// after N ms waiting for: <what>" (and `detail()` when given, e.g. the state that was seen).
::testing::AssertionResult waitUntil(const std::function<bool()>& condition,
                                     const std::string& what,
                                     std::chrono::milliseconds deadline = kDefaultDeadline,
                                     const std::function<std::string()>& detail = {});

/// Runs the Qt event loop once without waiting, so queued reports arrive.
void processEvents();

} // namespace lullwick::test
