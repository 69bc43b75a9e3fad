// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/workspace/process/SandboxIdentity.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace lullwick {
namespace {

struct Case {
    const char* text;
    std::optional<QString> expected;
};

TEST(SandboxIdentity, FlatpakInfoGivesTheApplicationName) {
    const Case cases[] = {
        {"[Application]\nname=org.gnome.gedit\nruntime=runtime/org.gnome.Platform\n",
         QStringLiteral("org.gnome.gedit")},
        // Only the Application group names the app; the runtime has a name too.
        {"[Runtime]\nname=org.gnome.Platform\n[Application]\nname=com.example.App\n",
         QStringLiteral("com.example.App")},
        {"[Instance]\nname=wrong\n\n[Application]\n  name = org.x.Y  \n",
         QStringLiteral("org.x.Y")},
        {"[Runtime]\nname=org.gnome.Platform\n", std::nullopt},
        {"[Application]\nruntime=x\n", std::nullopt},
        {"", std::nullopt},
        // A name that could steer a path or a command is not an app ID.
        {"[Application]\nname=../../etc/passwd\n", std::nullopt},
        {"[Application]\nname=a b\n", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SandboxIdentity::appIdFromFlatpakInfo(c.text), c.expected);
    }
}

TEST(SandboxIdentity, SnapCgroupGivesTheSnapName) {
    const Case cases[] = {
        {"0::/user.slice/user-1000.slice/user@1000.service/app.slice/"
         "snap.firefox.firefox-3c1a.scope\n",
         QStringLiteral("firefox")},
        {"12:pids:/user.slice\n0::/system.slice/snap.spotify.spotify.abc.scope\n",
         QStringLiteral("spotify")},
        {"0::/user.slice/user-1000.slice/session-2.scope\n", std::nullopt},
        // A unit merely named like a snap, without the name's terminating dot.
        {"0::/system.slice/snap.mount\n", std::nullopt},
        {"0::/system.slice/snapd.service\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SandboxIdentity::appIdFromCgroup(c.text), c.expected);
    }
}

} // namespace
} // namespace lullwick
