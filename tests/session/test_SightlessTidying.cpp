// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/engine/AppMonitor.h"
#include "monitor/engine/Preferences.h"
#include "monitor/engine/RizuLogStore.h"
#include "monitor/testing/InMemoryDefaultsStore.h"
#include "monitor/testing/InMemoryWorkspace.h"
#include "monitor/testing/VirtualScheduler.h"

#include <QCoreApplication>
#include <core/OtherAppsRuleStoredForm.h>
#include <gtest/gtest.h>
#include <memory>

namespace lullwick {
namespace {

// An in-memory desktop whose sight the test sets, keeping the apps it listed.
class SightWorkspace : public InMemoryWorkspace {
public:
    WorkspaceSight sight() const override { return sight_; }
    void setSight(WorkspaceSight sight) {
        sight_ = sight;
        emit sightChanged();
    }

private:
    WorkspaceSight sight_ = WorkspaceSight::complete;
};

struct SightCase {
    WorkspaceSight sight;
    bool tidies;
};

class SightlessTidying : public ::testing::TestWithParam<SightCase> {};

// A workspace that lost sight of the desktop keeps its last list; the engine must not act on
// it. Where the older apps are still seen, they are tidied as before.
TEST_P(SightlessTidying, OnlyAppsThatAreSeenAreTidied) {
    VirtualClock clock{Instant{800'000'000.0}};
    VirtualScheduler scheduler{clock};
    InMemoryDefaultsStore store;
    store.setBool("defaultRulesAdded", true);
    store.setObject("otherApps", QByteArray::fromStdString(StoredForm<OtherAppsRule>::encode(
                                     OtherAppsRule(OtherAppsRule::Mode::hide, 5))));
    SightWorkspace workspace;
    const auto app =
        workspace.launch(QStringLiteral("org.xfce.mousepad"), QStringLiteral("Mousepad"), 4100);
    workspace.setSight(GetParam().sight);
    Preferences preferences(store, [] { return std::vector<AppRule>{}; });
    ASSERT_EQ(preferences.otherApps().mode, OtherAppsRule::Mode::hide);
    RizuLogStore log(store, clock);
    AppMonitor monitor(preferences, log, workspace, clock, scheduler);

    scheduler.advanceTo(clock.now() + 20 * 60);

    EXPECT_EQ(app->isHidden(), GetParam().tidies);
    EXPECT_EQ(log.log().entries.empty(), !GetParam().tidies);
}

INSTANTIATE_TEST_SUITE_P(Sights, SightlessTidying,
                         ::testing::Values(SightCase{WorkspaceSight::complete, true},
                                           SightCase{WorkspaceSight::olderAppsOnly, true},
                                           SightCase{WorkspaceSight::unsupportedDesktop, false},
                                           SightCase{WorkspaceSight::notPermitted, false},
                                           SightCase{WorkspaceSight::extensionMissing, false},
                                           SightCase{WorkspaceSight::extensionDisabled, false},
                                           SightCase{WorkspaceSight::lost, false}));

} // namespace
} // namespace lullwick

// The workspace sends some reports on queued calls, which need an application object.
int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
