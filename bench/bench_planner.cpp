// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/IdlePlanner.h"

#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace lullwick {
namespace {

// A fixed instant instead of the real clock gives every run the same idle times and so the same
// plan.
const Instant now{800'000'000};

// `ruleCount` rules, one in ten a wildcard, covering about half of `appCount` running apps with
// varied idle times; one app in front, a few hidden, a few running twice.
struct Scene {
    std::vector<AppRule> rules;
    std::vector<RunningAppState> apps;

    Scene(int appCount, int ruleCount) {
        const AppRule::Action actions[] = {AppRule::Action::hide, AppRule::Action::quit,
                                           AppRule::Action::never};
        for (int i = 0; i < ruleCount; ++i) {
            // Rule 10 becomes com.vendor10.* and rule 3 becomes com.example.app15, the multiples
            // of 5 leaving gaps that no rule covers.
            std::string id = i % 10 == 0 ? "com.vendor" + std::to_string(i) + ".*"
                                         : "com.example.app" + std::to_string(i * 5);
            // Actions cycle through the three kinds and limits run from 1 to 60.
            rules.emplace_back(id, "App " + std::to_string(i), actions[i % 3], 1 + i % 60);
        }
        for (int i = 0; i < appCount; ++i) {
            // With 200 rules, app 210 becomes com.vendor10.tool, which falls under rule 10, while
            // app 7 becomes com.vendor7.tool, which has no wildcard. The modulo needs ruleCount
            // above zero.
            std::string id = i % 7 == 0 ? "com.vendor" + std::to_string(i % ruleCount) + ".tool"
                                        : "com.example.app" + std::to_string(i);
            // Times reach back 0 to 119 minutes: app 130 gets 10 * 60 = 600 seconds before now.
            apps.push_back(RunningAppState{id, i == 3, i % 5 == 0, now - (i % 120) * 60.0});
            if (i % 50 == 0) {
                // The second copy has the same id and state, so 1000 apps make 1020 entries in the
                // "apps" counter.
                apps.push_back(apps.back());
            }
        }
    }
};

void plan(benchmark::State& state, OtherAppsRule otherApps) {
    const Scene scene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const std::optional<std::string> own = "app.lullwick";
    std::size_t due = 0;
    for (auto _ : state) {
        auto actions =
            IdlePlanner::actions(scene.rules, otherApps, scene.apps, now, true, std::nullopt, own);
        due = actions.size();
        benchmark::DoNotOptimize(actions);
    }
    state.counters["apps"] = static_cast<double>(scene.apps.size());
    state.counters["due"] = static_cast<double>(due);
}

void BM_PlanOtherAppsQuit(benchmark::State& state) {
    plan(state, OtherAppsRule(OtherAppsRule::Mode::quit, 30));
}
void BM_PlanOtherAppsLeftAlone(benchmark::State& state) {
    plan(state, OtherAppsRule(OtherAppsRule::Mode::leaveAlone, 5));
}

// The arguments are the app count, then the rule count, as plan reads them from range(0) and
// range(1).
BENCHMARK(BM_PlanOtherAppsQuit)->Args({1000, 200})->Args({100, 20})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlanOtherAppsLeftAlone)->Args({1000, 200})->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace lullwick
