// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/testing/InMemoryWorkspace.h"
#include "monitor/workspace/choice/WorkspaceFactory.h"
#include "monitor/workspace/session/EmptyWorkspace.h"
#include "monitor/workspace/session/PartialSightWorkspace.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace lullwick;

namespace {

// A stand-in for a backend's workspace: its own app ID says which one it is.
std::unique_ptr<Workspace> tagged(const QString& tag) {
    auto workspace = std::make_unique<InMemoryWorkspace>();
    workspace->setOwnBundleIdentifier(tag);
    return workspace;
}

struct SessionCase {
    // Becomes the last part of the test's name, so it must be unique in its suite and hold only
    // letters, digits or underscores.
    const char* name;
    // Filled by position: Wayland display, X11 display, session type, list of desktop names. The
    // first three are plain strings, so swapping two would still compile.
    SessionEnvironment session;
    bool expectWayland;
};

class SessionKind : public ::testing::TestWithParam<SessionCase> {};

// A type of "wayland" in any case, or "x11", settles the answer alone. With another type or none,
// a Wayland display decides: "tty" with "wayland-1" counts as Wayland, while no type with only
// ":0" does not.
TEST_P(SessionKind, IsWaylandFollowsTheSessionTypeThenTheDisplay) {
    EXPECT_EQ(GetParam().session.isWayland(), GetParam().expectWayland);
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, SessionKind,
    ::testing::Values(SessionCase{"waylandType", {{}, {}, "wayland", {}}, true},
                      SessionCase{"waylandTypeAnyCase", {{}, {}, "Wayland", {}}, true},
                      SessionCase{
                          "x11TypeWinsOverAStrayDisplay", {"wayland-0", ":0", "x11", {}}, false},
                      SessionCase{"noTypeWaylandDisplay", {"wayland-1", {}, {}, {}}, true},
                      SessionCase{"ttyTypeWaylandDisplay", {"wayland-1", {}, "tty", {}}, true},
                      SessionCase{"noTypeX11Display", {{}, ":0", {}, {}}, false},
                      SessionCase{"nothing", {{}, {}, {}, {}}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// One row of the choice table: the session and what can be made go in, and the chosen workspace,
// its sight and the makers asked are expected out.
struct ChoiceCase {
    const char* name;
    SessionEnvironment session;
    /// Which fake backends can be made ("kwin", "gnome", "wlr"); the others return none.
    QStringList available;
    // When false, the X11 maker returns null, which stands for a display that can't be opened.
    bool x11Opens;
    /// The tag of the chosen workspace; empty: a workspace that lists nothing.
    QString chosen;
    // The fakes themselves report complete sight, so any other value here comes from the factory's
    // choice.
    WorkspaceSight sight;
    /// Backends asked, in order.
    QStringList asked;
};

class Choice : public ::testing::TestWithParam<ChoiceCase> {};

// Runs the factory on fake makers that note their own names. Comparing that list with the expected
// one also proves which makers were not asked, which the chosen workspace alone could not show.
TEST_P(Choice, PicksTheDesktopsOwnBackendThenX11ThenNothing) {
    const ChoiceCase& c = GetParam();
    QStringList asked;
    const auto fake = [&](const QString& name) -> WorkspaceFactory::Make {
        // The name is copied because this lambda outlives the call to fake, whose parameter refers
        // to a temporary string. The list and the case outlive the factory, so references do for
        // them.
        return [&, name](const WorkspaceFactory::Context&) -> std::unique_ptr<Workspace> {
            // Noted before the answer is known, so a maker that returns null is in the list too.
            asked.push_back(name);
            return c.available.contains(name) ? tagged(name) : nullptr;
        };
    };
    // The generic entry, which names no desktop, stands before the GNOME one on purpose: a GNOME
    // session must still get its own backend first, so list position alone can't decide.
    const WorkspaceFactory factory(
        {
            {QStringLiteral("kwin"), {QStringLiteral("KDE")}, fake(QStringLiteral("kwin"))},
            {QStringLiteral("wlr"), {}, fake(QStringLiteral("wlr"))},
            {QStringLiteral("gnome"), {QStringLiteral("GNOME")}, fake(QStringLiteral("gnome"))},
        },
        [&](const WorkspaceFactory::Context&) {
            asked.push_back(QStringLiteral("x11"));
            return c.x11Opens ? tagged(QStringLiteral("x11")) : nullptr;
        });
    const DesktopEntryCatalog catalog(QStringList{});
    const std::unique_ptr<Workspace> workspace =
        factory.create({c.session, catalog, QStringLiteral("app.lullwick.Lullwick")});

    // Stops the test here on null, since the checks below dereference the pointer.
    ASSERT_NE(workspace, nullptr);
    EXPECT_EQ(workspace->sight(), c.sight);
    EXPECT_EQ(asked, c.asked);
    // With nothing chosen there is no tag to compare, so the type is checked instead, and the app
    // ID must be the one handed to create.
    if (c.chosen.isEmpty()) {
        EXPECT_NE(dynamic_cast<EmptyWorkspace*>(workspace.get()), nullptr);
        EXPECT_TRUE(workspace->runningApplications().isEmpty());
        EXPECT_EQ(workspace->ownBundleIdentifier(), QStringLiteral("app.lullwick.Lullwick"));
    } else {
        // This holds for X11 under Wayland too, where the sight is narrowed: the tag of the
        // workspace underneath must still come through.
        EXPECT_EQ(workspace->ownBundleIdentifier(), c.chosen);
    }
}

const SessionEnvironment kdeWayland{"wayland-0", ":1", "wayland", {"KDE"}};
// GNOME is second in the list, so a match has to look past the first desktop name.
const SessionEnvironment gnomeWayland{"wayland-0", ":1", "wayland", {"ubuntu", "GNOME"}};
const SessionEnvironment swayWayland{"wayland-1", {}, "wayland", {"sway"}};
// Has no session type, so it counts as Wayland through its display alone.
const SessionEnvironment labwcWayland{"wayland-0", ":0", {}, {"labwc", "wlroots"}};
const SessionEnvironment kdeX11{{}, ":0", "x11", {"KDE"}};
// The Wayland display is set although the type is X11; the type must win, and no desktop backend
// may be asked.
const SessionEnvironment gnomeX11{"wayland-0", ":0", "x11", {"GNOME"}};

// When no maker delivers, the session kind decides the sight. Labwc with X11 open asks wlr, gets
// null, then takes x11 with olderAppsOnly; sway with X11 closed asks the same two and ends at
// unsupportedDesktop. An X11 session asks x11 alone, giving complete sight if it opens and lost if
// not.
INSTANTIATE_TEST_SUITE_P(Sessions, Choice,
                         ::testing::Values(ChoiceCase{"kdeGetsKwin",
                                                      kdeWayland,
                                                      {"kwin", "wlr"},
                                                      true,
                                                      "kwin",
                                                      WorkspaceSight::complete,
                                                      {"kwin"}},
                                           ChoiceCase{"gnomeGetsItsOwnBeforeTheGenericOne",
                                                      gnomeWayland,
                                                      {"gnome", "wlr"},
                                                      true,
                                                      "gnome",
                                                      WorkspaceSight::complete,
                                                      {"gnome"}},
                                           ChoiceCase{"desktopNamesCompareWithoutCase",
                                                      {"wayland-0", {}, "wayland", {"kde"}},
                                                      {"kwin"},
                                                      false,
                                                      "kwin",
                                                      WorkspaceSight::complete,
                                                      {"kwin"}},
                                           ChoiceCase{"swayGetsTheGenericOne",
                                                      swayWayland,
                                                      {"wlr"},
                                                      false,
                                                      "wlr",
                                                      WorkspaceSight::complete,
                                                      {"wlr"}},
                                           ChoiceCase{"kwinNotOfferedFallsToTheGenericOne",
                                                      kdeWayland,
                                                      {"wlr"},
                                                      true,
                                                      "wlr",
                                                      WorkspaceSight::complete,
                                                      {"kwin", "wlr"}},
                                           ChoiceCase{"noBackendButXWaylandSeesOlderAppsOnly",
                                                      labwcWayland,
                                                      {},
                                                      true,
                                                      "x11",
                                                      WorkspaceSight::olderAppsOnly,
                                                      {"wlr", "x11"}},
                                           ChoiceCase{"noBackendNoXWaylandSeesNothing",
                                                      swayWayland,
                                                      {},
                                                      false,
                                                      "",
                                                      WorkspaceSight::unsupportedDesktop,
                                                      {"wlr", "x11"}},
                                           ChoiceCase{"x11SessionOfKdeIsX11",
                                                      kdeX11,
                                                      {"kwin", "wlr"},
                                                      true,
                                                      "x11",
                                                      WorkspaceSight::complete,
                                                      {"x11"}},
                                           ChoiceCase{"x11SessionTypeWinsOverAWaylandDisplay",
                                                      gnomeX11,
                                                      {"gnome", "wlr"},
                                                      true,
                                                      "x11",
                                                      WorkspaceSight::complete,
                                                      {"x11"}},
                                           ChoiceCase{"x11SessionWhoseDisplayFailsIsLost",
                                                      kdeX11,
                                                      {},
                                                      false,
                                                      "",
                                                      WorkspaceSight::lost,
                                                      {"x11"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WorkspaceFactory, ShipsWithNoDesktopBackendYetAndNeverReturnsNull) {
    // Without a display to open, the standard factory still gives a workspace.
    const DesktopEntryCatalog catalog(QStringList{});
    // The type makes this a Wayland session, so the failure is expected as unsupportedDesktop; an
    // X11 session without a display would give lost.
    const SessionEnvironment session{"lullwick-no-such-display", {}, "wayland", {"sway"}};
    const std::unique_ptr<Workspace> workspace =
        WorkspaceFactory::standard().create({session, catalog, std::nullopt});
    ASSERT_NE(workspace, nullptr);
    EXPECT_EQ(workspace->sight(), WorkspaceSight::unsupportedDesktop);
}

TEST(PartialSightWorkspace, ForwardsTheInnerWorkspaceAndItsReports) {
    auto inner = std::make_unique<InMemoryWorkspace>();
    // Taken before the move below empties the pointer. Moving a unique_ptr leaves the object where
    // it is, so the reference stays good while the wrapper holds it.
    InMemoryWorkspace& live = *inner;
    PartialSightWorkspace workspace(std::move(inner), WorkspaceSight::olderAppsOnly);
    // The spies watch the wrapper, not the inner workspace, and are in place before the first
    // launch so that no report is missed.
    QSignalSpy launched(&workspace, &Workspace::applicationLaunched);
    QSignalSpy changed(&workspace, &Workspace::runningApplicationsChanged);
    QSignalSpy terminated(&workspace, &Workspace::applicationTerminated);
    QSignalSpy deactivated(&workspace, &Workspace::applicationDeactivated);

    const InMemoryWorkspace::App first =
        live.launch(QStringLiteral("org.xfce.mousepad"), QStringLiteral("Mousepad"), 41);
    const InMemoryWorkspace::App second =
        live.launch(QStringLiteral("xterm"), QStringLiteral("XTerm"), 42);
    live.activate(first);
    // Takes over from the first app, which gives the single deactivation expected below; the
    // activation before it had no app to replace.
    live.activate(second);
    live.end(first);
    // These values are set after the wrapper was built, so it must ask the inner workspace at each
    // call rather than keep a copy from construction.
    live.setMemoryFootprint(42, 4096);
    live.setChildren(42, {43});
    live.setApplicationLocation(QStringLiteral("xterm"), QStringLiteral("/x/xterm.desktop"));

    EXPECT_EQ(workspace.sight(), WorkspaceSight::olderAppsOnly);
    EXPECT_EQ(launched.count(), 2);
    EXPECT_EQ(terminated.count(), 1);
    EXPECT_EQ(deactivated.count(), 1);
    // Two launches and one end change the list at least three times; more reports than that are
    // allowed.
    EXPECT_GE(changed.count(), 3);
    // Must stop the test on an empty list, because front() below needs an element.
    ASSERT_EQ(workspace.runningApplications().size(), 1);
    EXPECT_EQ(workspace.runningApplications().front()->bundleIdentifier(), QStringLiteral("xterm"));
    EXPECT_EQ(workspace.memoryFootprint(42), 4096U);
    EXPECT_EQ(workspace.childProcessIdentifiers(42), QList<qint32>{43});
    EXPECT_EQ(workspace.applicationLocation(QStringLiteral("xterm")),
              QStringLiteral("/x/xterm.desktop"));
}

// The inner workspace's own trouble (its connection went away) outranks the partial sight.
class LosingWorkspace : public InMemoryWorkspace {
public:
    WorkspaceSight sight() const override { return sight_; }
    void lose() {
        // Set before the signal, so a listener that asks for the sight at once gets the new value.
        sight_ = WorkspaceSight::lost;
        emit sightChanged();
    }
    // Only counts the calls, so the test can tell that the wrapper passed the request on.
    void fixSight() override { ++fixes; }
    int fixes = 0;

private:
    WorkspaceSight sight_ = WorkspaceSight::complete;
};

TEST(PartialSightWorkspace, TellsTheInnerWorkspacesWorseSightAndPassesTheFixOn) {
    auto inner = std::make_unique<LosingWorkspace>();
    LosingWorkspace& live = *inner;
    PartialSightWorkspace workspace(std::move(inner), WorkspaceSight::olderAppsOnly);
    QSignalSpy sightChanged(&workspace, &Workspace::sightChanged);
    live.lose();
    EXPECT_EQ(sightChanged.count(), 1);
    // The wrapper was given olderAppsOnly, yet lost must show, since the inner workspace now sees
    // even less.
    EXPECT_EQ(workspace.sight(), WorkspaceSight::lost);
    workspace.fixSight();
    EXPECT_EQ(live.fixes, 1);
}

TEST(EmptyWorkspace, ListsNoAppButFindsInstalledOnes) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The file name without its ".desktop" ending is the app ID looked up below.
    const QString path = QDir(folder.path()).filePath(QStringLiteral("org.xfce.mousepad.desktop"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Desktop Entry]\nType=Application\nName=Mousepad\nExec=mousepad\n"
               "Icon=org.xfce.mousepad\n");
    // Closing writes out the buffered text, so the entry is complete on disk before the catalog is
    // built on the folder.
    file.close();
    const DesktopEntryCatalog catalog(QStringList{folder.path()});

    const EmptyWorkspace workspace(WorkspaceSight::extensionMissing, catalog, std::nullopt);
    EXPECT_TRUE(workspace.runningApplications().isEmpty());
    EXPECT_EQ(workspace.sight(), WorkspaceSight::extensionMissing);
    EXPECT_EQ(workspace.applicationLocation(QStringLiteral("org.xfce.mousepad")), path);
    // No entry of this name is in the folder, so the answer is no value rather than an empty path.
    EXPECT_EQ(workspace.applicationLocation(QStringLiteral("gedit")), std::nullopt);
    EXPECT_EQ(workspace.iconForFile(path), QStringLiteral("org.xfce.mousepad"));
    // An unknown footprint is no value, which a caller can tell apart from zero bytes.
    EXPECT_EQ(workspace.memoryFootprint(1), std::nullopt);
}

} // namespace
