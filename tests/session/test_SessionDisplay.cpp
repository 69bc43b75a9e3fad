// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <ui/app/SessionDisplay.h>

namespace lullwick {
namespace {

// Checks which Qt platform is chosen from the kind of session, a platform asked for, and which
// display servers answer. Each case sets the answers of two fake probes, which also count how
// often they are asked. The choice is compared with the expected platform string, or with none
// when no display can be used.
struct PlatformCase {
    const char* name;
    bool waylandSession;
    // Empty when no platform was asked for; the session type then sets the order.
    QByteArray requested;
    bool waylandWorks;
    bool x11Works;
    std::optional<QByteArray> platform;
};

class Platform : public ::testing::TestWithParam<PlatformCase> {};

TEST_P(Platform, UsesTheNativeDisplayThatAnswersAndAsksEachOnce) {
    const PlatformCase& c = GetParam();
    int waylandAsked = 0;
    int x11Asked = 0;
    const SessionDisplay::Probes probes{
        [&] {
            ++waylandAsked;
            return c.waylandWorks;
        },
        [&] {
            ++x11Asked;
            return c.x11Works;
        },
    };
    SessionEnvironment session;
    session.sessionType = c.waylandSession ? QStringLiteral("wayland") : QStringLiteral("x11");
    EXPECT_EQ(SessionDisplay::platform(session, c.requested, probes), c.platform);
    // At most once, not exactly once, since a probe may not be needed.
    EXPECT_LE(waylandAsked, 1);
    EXPECT_LE(x11Asked, 1);
}

// For example, "xcb;wayland-egl" with only Wayland answering gives "wayland-egl", while
// "offscreen" is kept although neither probe succeeds.
INSTANTIATE_TEST_SUITE_P(
    Sessions, Platform,
    ::testing::Values(
        PlatformCase{"waylandFirstOnWayland", true, {}, true, true, "wayland;xcb"},
        PlatformCase{"xWaylandWhenTheCompositorIsGone", true, {}, false, true, "xcb"},
        PlatformCase{"x11FirstOnX11", false, {}, true, true, "xcb;wayland"},
        PlatformCase{"waylandWhenX11IsGone", false, {}, true, false, "wayland"},
        PlatformCase{"noneAnswers", true, {}, false, false, std::nullopt},
        PlatformCase{"askedForPlatformWithoutDisplayIsTrusted", true, "offscreen", false, false,
                     "offscreen"},
        PlatformCase{"askedForWaylandThatIsGoneFallsBack", true, "wayland", false, true, "xcb"},
        PlatformCase{"askedForListTakesTheFirstThatAnswers", false, "xcb;wayland-egl", true, false,
                     "wayland-egl"},
        PlatformCase{"askedForXcbWithArguments", false, "xcb:nograb", true, true, "xcb:nograb"},
        PlatformCase{"askedForNothingThatAnswers", true, "wayland;xcb", false, false,
                     std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace lullwick
