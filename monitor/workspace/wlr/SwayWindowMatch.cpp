// SPDX-License-Identifier: GPL-3.0-or-later
#include "SwayWindowMatch.h"

#include <QSet>
#include <algorithm>

namespace lullwick {

namespace {

// Pairs toplevels with sway's containers by equal app ID and title, and derives from those pairs
// which window is a dialog of which. Pairing goes from the surest evidence to the weakest: old
// pairs that still agree, then exact partners among what is left, then old pairs whose sides
// differ for now. Each step takes only toplevels and containers that no earlier step used, so the
// order of the steps is what makes the result one to one. The dialog search comes afterwards and
// takes the finished pairs as its input.
bool agree(const ToplevelWindow& toplevel, const SwayWindow& window) {
    return toplevel.appId == window.appId && toplevel.title == window.title;
}

} // namespace

// Only pointers are gathered, and they point into the caller's list, which outlives the call; the
// result holds ids alone.
QHash<quint64, qint64> matchSwayWindows(const QList<ToplevelWindow>& toplevels,
                                        const QList<SwayWindow>& swayWindows,
                                        const QHash<quint64, qint64>& previous, bool* allAgreed) {
    QList<const ToplevelWindow*> pointers;
    pointers.reserve(toplevels.size());
    for (const ToplevelWindow& toplevel : toplevels) {
        pointers.append(&toplevel);
    }
    return matchSwayWindows(pointers, swayWindows, previous, allAgreed);
}

QHash<quint64, qint64> matchSwayWindows(const QList<const ToplevelWindow*>& toplevels,
                                        const QList<SwayWindow>& swayWindows,
                                        const QHash<quint64, qint64>& previous, bool* allAgreed) {
    // The pointers go into `swayWindows`, so that list must stay unchanged during the call. Should
    // two entries share a container id, the later one counts.
    QHash<qint64, const SwayWindow*> byCon;
    byCon.reserve(swayWindows.size());
    for (const SwayWindow& window : swayWindows) {
        byCon.insert(window.conId, &window);
    }
    // Mostly every window keeps the pair it had: then that is the answer, as it stands.
    const bool keptAll =
        previous.size() == toplevels.size() &&
        std::all_of(toplevels.begin(), toplevels.end(), [&](const ToplevelWindow* toplevel) {
            // A toplevel without an old pair and one whose container has gone both end up with a
            // null window, so either is enough to leave the short way.
            const auto old = previous.constFind(toplevel->id);
            const SwayWindow* window = old != previous.constEnd() ? byCon.value(*old) : nullptr;
            return window != nullptr && agree(*toplevel, *window);
        });
    // Equal sizes matter as much as agreement: with three old pairs and two toplevels that both
    // agree, returning `previous` would keep the pair of a window that has gone.
    if (keptAll) {
        if (allAgreed != nullptr) {
            *allAgreed = true;
        }
        return previous;
    }
    QHash<quint64, qint64> result;
    result.reserve(toplevels.size());
    QSet<qint64> usedCons;
    // Pairs that still agree stay; on most changes that is all but a few windows, and only
    // those few are looked at further.
    QList<const ToplevelWindow*> unpaired;
    for (const ToplevelWindow* toplevel : toplevels) {
        const auto old = previous.constFind(toplevel->id);
        const SwayWindow* window = old != previous.constEnd() ? byCon.value(*old) : nullptr;
        if (window != nullptr && agree(*toplevel, *window)) {
            result.insert(toplevel->id, *old);
            usedCons.insert(*old);
        } else {
            unpaired.append(toplevel);
        }
    }
    // This is told before the rest is paired, so a toplevel that finds an exact partner only
    // further down still makes it false.
    if (allAgreed != nullptr) {
        *allAgreed = unpaired.isEmpty();
    }
    if (unpaired.isEmpty()) {
        return result;
    }
    // Exact partners for the rest, oldest container first.
    QList<const SwayWindow*> byAge;
    for (const SwayWindow& window : swayWindows) {
        if (!usedCons.contains(window.conId)) {
            byAge.append(&window);
        }
    }
    // A lower container id is taken as the older window. Both ways of pairing below rely on this
    // order when several windows look the same.
    std::stable_sort(byAge.begin(), byAge.end(),
                     [](const SwayWindow* a, const SwayWindow* b) { return a->conId < b->conId; });
    // Takes the first candidate whose focus equals the toplevel's activated state, or the oldest
    // when none does. With containers 5 (not focused) and 9 (focused), an active toplevel gets 9
    // and an inactive one 5. The choice is removed from the caller's list, so a shared list does
    // not offer it twice.
    const auto pair = [&](const ToplevelWindow& toplevel, QList<const SwayWindow*>& candidates) {
        if (candidates.isEmpty()) {
            return;
        }
        qsizetype chosen = 0;
        for (qsizetype i = 0; i < candidates.size(); ++i) {
            if (candidates.at(i)->focused == toplevel.active) {
                chosen = i;
                break;
            }
        }
        const qint64 con = candidates.at(chosen)->conId;
        candidates.removeAt(chosen);
        result.insert(toplevel.id, con);
        usedCons.insert(con);
    };
    // A few windows to pair are compared with each container; many (as at the start) are
    // looked up by their look.
    constexpr qsizetype kFewToPair = 8;
    // The candidate list is made anew for each toplevel here, so it is `usedCons` that keeps a
    // container from being given out again.
    if (unpaired.size() <= kFewToPair) {
        for (const ToplevelWindow* toplevel : std::as_const(unpaired)) {
            QList<const SwayWindow*> candidates;
            for (const SwayWindow* window : std::as_const(byAge)) {
                if (agree(*toplevel, *window) && !usedCons.contains(window->conId)) {
                    candidates.append(window);
                }
            }
            pair(*toplevel, candidates);
        }
    } else {
        // The lists are filled in the order of `byAge` and so are oldest first as well; both
        // branches therefore give the same pairs, only at a different cost.
        QHash<QPair<QString, QString>, QList<const SwayWindow*>> byKey;
        for (const SwayWindow* window : std::as_const(byAge)) {
            byKey[{window->appId, window->title}].append(window);
        }
        for (const ToplevelWindow* toplevel : std::as_const(unpaired)) {
            const auto candidates = byKey.find({toplevel->appId, toplevel->title});
            if (candidates != byKey.end()) {
                pair(*toplevel, *candidates);
            }
        }
    }
    // A pair whose sides disagree for a moment (one has the new title, the other not yet)
    // holds, unless a side found an exact partner above.
    for (const ToplevelWindow* toplevel : std::as_const(unpaired)) {
        // If toplevel 4 had container 7 and just one of them has a new title, 4 keeps 7. If
        // another toplevel took 7 as its exact partner above, 4 is left without a pair rather than
        // sharing it.
        const auto old = previous.constFind(toplevel->id);
        if (old == previous.constEnd() || result.contains(toplevel->id) ||
            usedCons.contains(*old) || !byCon.contains(*old)) {
            continue;
        }
        result.insert(toplevel->id, *old);
        usedCons.insert(*old);
    }
    return result;
}

// Works in three passes: find the processes that have a floating window which may be a dialog,
// note the main windows of just those processes, then look up a parent for each dialog.
QHash<quint64, quint64> swayDialogParents(const QList<ToplevelWindow>& toplevels,
                                          const QList<SwayWindow>& swayWindows,
                                          const QHash<quint64, qint64>& matches) {
    auto isMain = [](const SwayWindow& window) {
        return !window.floating || window.scratchpadWindow;
    };
    // Only the processes of possible dialogs are of interest; mostly there are none.
    QSet<qint32> dialogProcesses;
    for (const SwayWindow& window : swayWindows) {
        // Unknown processes are left out; otherwise all windows with -1 would seem to belong to
        // one program.
        if (!isMain(window) && window.processIdentifier > 0) {
            dialogProcesses.insert(window.processIdentifier);
        }
    }
    if (dialogProcesses.isEmpty()) {
        return {};
    }
    QHash<qint64, const SwayWindow*> byCon;
    for (const SwayWindow& window : swayWindows) {
        byCon.insert(window.conId, &window);
    }
    // Null both for a toplevel without a pair and for a pair whose container is not in the list.
    auto swayWindowOf = [&](const ToplevelWindow& toplevel) -> const SwayWindow* {
        const auto match = matches.constFind(toplevel.id);
        return match == matches.constEnd() ? nullptr : byCon.value(*match);
    };
    // The first main window of each process and app ID, and of each process.
    QHash<QPair<qint32, QString>, quint64> mainWindows;
    QHash<qint32, quint64> processMainWindows;
    for (const ToplevelWindow& toplevel : toplevels) {
        const SwayWindow* window = swayWindowOf(toplevel);
        // The -1 for a missing window is never in `dialogProcesses`, which holds positive ids
        // only.
        const QPair<qint32, QString> key{window ? window->processIdentifier : -1, toplevel.appId};
        if (window != nullptr && isMain(*window) && dialogProcesses.contains(key.first) &&
            !mainWindows.contains(key)) {
            mainWindows.insert(key, toplevel.id);
            // Reading with the new id as default keeps the first entry. If process 50 has main
            // windows 3 ("a") and 6 ("b"), the process stays with 3 while both have their own
            // entry by app ID.
            processMainWindows.insert(key.first, processMainWindows.value(key.first, toplevel.id));
        }
    }
    QHash<quint64, quint64> parents;
    for (const ToplevelWindow& dialog : toplevels) {
        const SwayWindow* window = swayWindowOf(dialog);
        if (window == nullptr || isMain(*window) || window->processIdentifier <= 0) {
            continue;
        }
        // With those windows, a dialog "b" of process 50 gets parent 6, and a dialog "c" falls
        // through to 3.
        const auto main = mainWindows.constFind({window->processIdentifier, dialog.appId});
        if (main != mainWindows.constEnd()) {
            parents.insert(dialog.id, *main);
            continue;
        }
        // An app's dialogs may call themselves otherwise than its main window (LibreOffice's
        // are "soffice").
        const auto processMain = processMainWindows.constFind(window->processIdentifier);
        if (processMain != processMainWindows.constEnd()) {
            parents.insert(dialog.id, *processMain);
        }
    }
    return parents;
}

} // namespace lullwick
