// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/workspace/wlr/SwayPairs.h"
#include "monitor/workspace/wlr/SwayWindowMatch.h"

#include <QSet>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <random>

namespace lullwick {
namespace {

using Matches = QHash<quint64, qint64>;

// Few looks, so that many windows look alike and the choice among them is what is tested.
const char* const kAppIds[] = {"foot", "org.example.A"};
// Two app ids by three titles make six looks, so of seven windows at least two are alike.
const char* const kTitles[] = {"~", "~/a", "Untitled"};

// The model the pairs are checked against. It holds both sides as they stand and pairs them anew
// at each step. The maps are ordered by id, so a random position names the same window whenever a
// seed is run again.
struct Desk {
    std::map<quint64, SwayPairs::Toplevel> toplevels;
    std::map<qint64, SwayWindow> containers;
    // Both input and result of pairWhole(): the pairs of one step are the previous pairs of the
    // next.
    Matches pairs;
    bool allAgreed = false;

    // The whole-list pairing of the same windows, oldest toplevel first.
    void pairWhole() {
        QList<ToplevelWindow> listed;
        for (const auto& [id, t] : toplevels) {
            ToplevelWindow window;
            window.id = id;
            window.appId = t.appId;
            window.title = t.title;
            window.active = t.active;
            listed.append(window);
        }
        // Age decides rather than id, as a window with a later id can have a negative age and
        // belong in front.
        std::stable_sort(listed.begin(), listed.end(), [&](const auto& a, const auto& b) {
            return toplevels.at(a.id).age < toplevels.at(b.id).age;
        });
        QList<SwayWindow> tree;
        for (const auto& [con, window] : containers) {
            // Prepending lists the containers from the highest id down, while the whole tree given
            // to setContainers() below runs upwards.
            tree.prepend(window);
        }
        pairs = matchSwayWindows(listed, tree, pairs, &allAgreed);
    }
};

// Random changes of both sides, each followed by an update: the pairs are those of pairing the
// whole lists with the pairs before, and every toplevel whose partner changed is told.
TEST(SwayPairs, ChangeByChangeArePairedAsTheWholeListsAre) {
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        // Gives 0 to n - 1. The remainder is taken by hand because the results of the standard
        // distributions differ between libraries. n must not be 0, so the branches below make sure
        // there is something to pick from.
        const auto pick = [&](int n) { return static_cast<int>(random() % n); };
        Desk desk;
        SwayPairs pairs;
        quint64 nextToplevel = 1;
        qint64 nextCon = 100;
        qint64 nextAge = 0;
        for (int step = 0; step < 300; ++step) {
            // Two of the nine values open a window. A container branch drawn while there are no
            // containers changes nothing, and the step is still compared.
            const int what = pick(9);
            // Without toplevels a step always opens something, so the branches for toplevels need
            // no check of their own.
            if (what <= 1 || desk.toplevels.empty()) {
                // A window opens: both sides see it, or one only for now.
                const char* appId = kAppIds[pick(2)];
                const char* title = kTitles[pick(3)];
                // Windows there at the start have the lowest ages, but any order can come.
                const qint64 age = pick(10) == 0 ? -(nextAge++) - 1000 : nextAge++;
                // 0 and 3 open the window on both sides, 1 only as a container, 2 only as a
                // toplevel.
                const int sides = pick(4);
                if (sides != 1) {
                    SwayPairs::Toplevel t{nextToplevel++, appId, title, pick(3) == 0, age};
                    desk.toplevels[t.id] = t;
                    pairs.setToplevel(t);
                }
                if (sides != 2) {
                    SwayWindow window;
                    window.conId = nextCon++;
                    window.appId = appId;
                    window.title = title;
                    window.processIdentifier = 100 + pick(3);
                    // Drawn apart from the toplevel's active flag, so the two sides may disagree
                    // about the focus.
                    window.focused = pick(3) == 0;
                    desk.containers[window.conId] = window;
                    pairs.setContainer(window);
                }
            } else if (what == 2) {
                auto t = std::next(desk.toplevels.begin(), pick(int(desk.toplevels.size())));
                // The id is read through the iterator, so the erase has to come last. The model's
                // pair goes too, or it would be passed on as a previous one.
                pairs.removeToplevel(t->first);
                desk.pairs.remove(t->first);
                desk.toplevels.erase(t);
            } else if (what == 3 && !desk.containers.empty()) {
                auto c = std::next(desk.containers.begin(), pick(int(desk.containers.size())));
                // The model's pair is left alone here: matchSwayWindows() drops a pair whose
                // container is gone.
                pairs.removeContainer(c->first);
                desk.containers.erase(c);
            } else if (what == 4) {
                auto& t =
                    std::next(desk.toplevels.begin(), pick(int(desk.toplevels.size())))->second;
                t.title = kTitles[pick(3)];
                pairs.setToplevel(t);
            } else if (what == 5 && !desk.containers.empty()) {
                auto& c =
                    std::next(desk.containers.begin(), pick(int(desk.containers.size())))->second;
                c.title = kTitles[pick(3)];
                pairs.setContainer(c);
            } else if (what == 6) {
                // The focus moves on both sides, or on one first.
                auto& t =
                    std::next(desk.toplevels.begin(), pick(int(desk.toplevels.size())))->second;
                // Each toplevel that loses the focus is passed on as a change of its own before
                // the new one is marked.
                for (auto& [id, other] : desk.toplevels) {
                    if (other.active) {
                        other.active = false;
                        pairs.setToplevel(other);
                    }
                }
                t.active = true;
                pairs.setToplevel(t);
                // In half of the cases the containers keep their old focus, as when sway's side is
                // heard of later.
                if (!desk.containers.empty() && pick(2) == 0) {
                    for (auto& [con, other] : desk.containers) {
                        if (other.focused) {
                            other.focused = false;
                            pairs.setContainer(other);
                        }
                    }
                    auto& c = std::next(desk.containers.begin(), pick(int(desk.containers.size())))
                                  ->second;
                    c.focused = true;
                    pairs.setContainer(c);
                }
            } else if (what == 7 && !desk.containers.empty()) {
                auto& c =
                    std::next(desk.containers.begin(), pick(int(desk.containers.size())))->second;
                // Alters a container without touching its app id or title.
                c.inScratchpad = !c.inScratchpad;
                pairs.setContainer(c);
            } else if (what == 8) {
                // A whole tree, as sway's answer to get_tree.
                QList<SwayWindow> tree;
                for (const auto& [con, window] : desk.containers) {
                    tree.append(window);
                }
                pairs.setContainers(tree);
            }
            // Kept because pairWhole() overwrites the pairs, and the partners before are needed
            // for the comparison below.
            const Matches before = desk.pairs;
            desk.pairWhole();
            const QList<quint64> told = pairs.update();
            ASSERT_EQ(pairs.pairs(), desk.pairs) << "step " << step;
            ASSERT_EQ(pairs.allAgreed(), desk.allAgreed) << "step " << step;
            const QSet<quint64> toldSet(told.begin(), told.end());
            for (const auto& [id, t] : desk.toplevels) {
                // A missing pair reads as 0, which is no container's id as those start at 100, so
                // a pair gained or lost counts as a change. Only this direction is checked:
                // update() may name further toplevels.
                if (before.value(id, 0) != desk.pairs.value(id, 0)) {
                    ASSERT_TRUE(toldSet.contains(id)) << "step " << step << ", toplevel " << id;
                }
            }
        }
    }
}

TEST(SwayPairs, AChangeOfAPartnerBesideItsLookIsToldForItsToplevel) {
    SwayPairs pairs;
    pairs.setToplevel({1, "foot", "~", false, 1});
    pairs.setToplevel({2, "foot", "~/a", false, 2});
    SwayWindow window;
    window.conId = 10;
    window.appId = "foot";
    window.title = "~";
    pairs.setContainer(window);
    SwayWindow other = window;
    other.conId = 11;
    other.title = "~/a";
    pairs.setContainer(other);
    // Uses up the news of the two new pairs, so the next update tells only what changes after it.
    pairs.update();
    // Container 10 is the partner of toplevel 1. App id and title stay, so the pair stays and only
    // its content is new.
    window.inScratchpad = true;
    pairs.setContainer(window);
    EXPECT_EQ(pairs.update(), QList<quint64>{1});
    ASSERT_NE(pairs.partnerOf(1), nullptr);
    EXPECT_TRUE(pairs.partnerOf(1)->inScratchpad);
    EXPECT_TRUE(pairs.update().isEmpty()) << "told once";
    EXPECT_TRUE(pairs.allAgreed());
}

TEST(SwayPairs, AFloatingContainerOfAProcessMayBeADialogUntilItGoes) {
    SwayPairs pairs;
    SwayWindow window;
    window.conId = 10;
    window.processIdentifier = 100;
    pairs.setContainer(window);
    // Not floating, so having a process is not enough.
    EXPECT_FALSE(pairs.mayHaveDialogs());
    window.floating = true;
    pairs.setContainer(window);
    EXPECT_TRUE(pairs.mayHaveDialogs());
    window.scratchpadWindow = true;
    pairs.setContainer(window);
    EXPECT_FALSE(pairs.mayHaveDialogs()) << "floating because it was put in the scratchpad";
    // Makes the container a possible dialog again, so that the last check rests on its removal and
    // not on the scratchpad flag. No update() is called in this test: the answer follows each
    // change directly.
    window.scratchpadWindow = false;
    pairs.setContainer(window);
    pairs.removeContainer(10);
    EXPECT_FALSE(pairs.mayHaveDialogs());
}

} // namespace
} // namespace lullwick
