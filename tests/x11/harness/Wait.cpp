// SPDX-License-Identifier: GPL-3.0-or-later
#include "Wait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <memory>

namespace lullwick::test {

// Lets a test wait on Qt-driven code without a main loop of its own. waitUntil alternates between
// handling events, testing the condition and a short nested event loop, so notifiers and timers
// run on the calling thread meanwhile. It and processEvents both make sure first that an
// application object exists.
void ensureCoreApplication() {
    if (QCoreApplication::instance() != nullptr) {
        return;
    }
    static int argc = 1;
    static char name[] = "lullwick-x11-test";
    static char* argv[] = {name, nullptr};
    // QCoreApplication keeps references to argc and argv, so they are static and live as long as
    // this never deleted object.
    static auto* application = new QCoreApplication(argc, argv);
    (void)application;
}

void processEvents() {
    ensureCoreApplication();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

::testing::AssertionResult waitUntil(const std::function<bool()>& condition,
                                     const std::string& what, std::chrono::milliseconds deadline,
                                     const std::function<std::string()>& detail) {
    ensureCoreApplication();
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (true) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (condition()) {
            return ::testing::AssertionSuccess();
        }
        // The deadline is tested after the condition, so even a zero deadline gives one try.
        if (std::chrono::steady_clock::now() >= end) {
            break;
        }
        // Sleep in the event loop, so X events and pidfds are still served; the condition is
        // checked again after at most a few milliseconds.
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    auto failure = ::testing::AssertionFailure()
                   << "timed out after " << deadline.count() << " ms waiting for: " << what;
    if (detail) {
        failure << " (" << detail() << ")";
    }
    return failure;
}

} // namespace lullwick::test
