// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FakeUpdateDialogs.h"
#include "SightWorkspace.h"
#include "monitor/defaults/StoredValue.h"
#include "monitor/testing/InMemoryDefaultsStore.h"
#include "monitor/testing/InMemoryWorkspace.h"
#include "monitor/testing/VirtualClock.h"
#include "monitor/testing/VirtualScheduler.h"
#include "monitor/time/SystemCalendar.h"

#include <QTimeZone>
#include <core/RizuLogStoredForm.h>
#include <memory>
#include <ui/app/BuildInfo.h>
#include <ui/app/LullwickApp.h>
#include <ui/network/NetworkFeedReader.h>
#include <ui/system/InMemoryLoginItemService.h>
#include <ui/updater/SoftwareUpdater.h>

// The whole program on in-memory stores, an empty desktop and virtual time. The defaults store
// outlives `restart()`, as the settings file outlives a run.
struct AppFixture {
    lullwick::InMemoryDefaultsStore defaults;
    SightWorkspace workspace;
    // A fixed start, so that times computed from it come out the same in each run. The scheduler
    // below is built on this same clock.
    lullwick::VirtualClock clock{lullwick::Instant::fromUnixSeconds(1'750'000'000)};
    lullwick::VirtualScheduler scheduler{clock};
    // UTC keeps day boundaries independent of the machine's time zone.
    lullwick::SystemCalendar calendar{QTimeZone::utc()};
    lullwick::InMemoryLoginItemService loginItems;
    lullwick::NetworkFeedReader feedReader;
    FakeUpdateDialogs dialogs;
    int quitCount = 0;
    /// None unless a test sets them before `start()`.
    lullwick::AppLauncher* launcher = nullptr;
    lullwick::Notifier* notifier = nullptr;
    lullwick::MemoryPressureSource* memory = nullptr;
    // Declared last and so destroyed first, while the stores, clock and dialogs handed over in
    // `start()` still exist.
    std::unique_ptr<lullwick::LullwickApp> app;

    // Seeded before the first `start()`, so even the first run finds this flag set.
    AppFixture() { defaults.seed(QStringLiteral("defaultRulesAdded"), true); }

    // Builds a new app over the same members. A second call therefore acts as a new run: the app's
    // own state is gone, but what was stored in `defaults` remains.
    void start() {
        // The old app must go before the new one is built. The assignment further down would
        // destroy it only after its successor had been constructed on the same stores.
        app.reset();
        lullwick::LullwickApp::Platform platform{
            defaults,
            workspace,
            clock,
            scheduler,
            calendar,
            loginItems,
            [] { return std::vector<lullwick::AppRule>{}; },
            [this] {
                lullwick::AppcastUpdater::Environment environment;
                environment.defaults = &defaults;
                environment.dialogs = &dialogs;
                environment.feedReader = &feedReader;
                environment.currentVersion = QStringLiteral("1.0.0");
                environment.isInImmediateFocus = [] { return false; };
                return std::make_unique<lullwick::SoftwareUpdater>(
                    std::move(environment),
                    [](lullwick::UpdateChannel) { return QStringLiteral("http://127.0.0.1:9/"); });
            },
            [](const QUrl&) {},
            [this] { ++quitCount; },
            lullwick::BuildInfo::values(),
        };
        // Copied at each start, so a pointer set afterwards reaches the app with the next
        // `start()`. The fixture does not own these three objects.
        platform.launcher = launcher;
        platform.notifier = notifier;
        platform.memory = memory;
        app = std::make_unique<lullwick::LullwickApp>(std::move(platform));
        // As on a desktop whose tray is there from the start.
        app->showTrayItem();
    }

    void seedDate(const QString& key, lullwick::Instant at) {
        defaults.seed(key, lullwick::dateTimeFromInstant(at));
    }
    // Stores a log that has no entries, just the totals, as the JSON bytes of its stored form.
    void seedFreed(std::uint64_t bytes, std::int64_t apps) {
        const std::string json = lullwick::StoredForm<lullwick::RizuLog>::encode(
            lullwick::RizuLog({}, lullwick::FreedMemory(bytes, apps)));
        defaults.seed(QStringLiteral("rizuLog"), QByteArray::fromStdString(json));
    }
};
