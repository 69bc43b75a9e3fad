// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/AppRuleStoredForm.h"
#include "core/OtherAppsRuleStoredForm.h"
#include "monitor/engine/AppMonitor.h"
#include "monitor/engine/Preferences.h"
#include "monitor/engine/RizuLogStore.h"
#include "monitor/testing/InMemoryDefaultsStore.h"
#include "monitor/testing/InMemoryWorkspace.h"
#include "monitor/testing/VirtualScheduler.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <vector>

namespace lullwick::test {

/// The engine on virtual time over in-memory stores and an in-memory workspace, past its first
/// run. A test sets rules and launches apps, then calls `start_()`, then moves time with `at()`.
class EngineFixture : public ::testing::Test {
public:
    using App = std::shared_ptr<InMemoryRunningApplication>;
    static constexpr qint32 firstPid = 4000;

protected:
    // The workspace sends some reports on queued calls, which need an application object.
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "engine-test";
        static char* argv[] = {name, nullptr};
        if (QCoreApplication::instance() == nullptr) {
            // Left for the process to end: Qt's globals are gone by static destruction time.
            new QCoreApplication(argc, argv);
        }
    }

    VirtualClock clock{Instant{800'000'000.0}};
    VirtualScheduler scheduler{clock};
    InMemoryDefaultsStore store;
    InMemoryWorkspace workspace;
    std::unique_ptr<Preferences> preferences;
    std::unique_ptr<RizuLogStore> log;
    std::unique_ptr<AppMonitor> monitor;
    Instant start = clock.now();
    qint32 nextPid = firstPid;

    EngineFixture() { store.setBool("defaultRulesAdded", true); }

    void rules(const std::vector<AppRule>& list,
               OtherAppsRule other = OtherAppsRule(OtherAppsRule::Mode::leaveAlone, 5)) {
        store.setObject("rules",
                        QByteArray::fromStdString(StoredForm<std::vector<AppRule>>::encode(list)));
        store.setObject("otherApps",
                        QByteArray::fromStdString(StoredForm<OtherAppsRule>::encode(other)));
    }

    App launch(const std::optional<QString>& id, const QString& name = QString(),
               qint64 memory = 1'000'000) {
        auto app = std::make_shared<InMemoryRunningApplication>(
            id, name.isEmpty() ? std::nullopt : std::optional<QString>(name), nextPid++);
        workspace.setMemoryFootprint(app->processIdentifier(), static_cast<quint64>(memory));
        workspace.launch(app);
        return app;
    }

    void start_(AudioActivity* audio = nullptr) {
        preferences = std::make_unique<Preferences>(store, [] { return std::vector<AppRule>{}; });
        log = std::make_unique<RizuLogStore>(store, clock);
        monitor =
            std::make_unique<AppMonitor>(*preferences, *log, workspace, clock, scheduler, audio);
    }

    // Moves virtual time to `seconds` after the start.
    void at(Duration seconds) { scheduler.advanceTo(start + seconds); }

    const std::vector<RizuLogEntry>& entries() const { return log->log().entries; }
};

} // namespace lullwick::test
