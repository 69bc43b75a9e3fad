// SPDX-License-Identifier: GPL-3.0-or-later
#include "SwayPairs.h"

#include <algorithm>

namespace lullwick {

namespace {

// Toplevels and containers are matched by equal app ID and title, their look. The setters and
// removers store the new state, keep the index by look in step, and put the toplevels concerned
// into `examine_` (pair again) or `touched_` (report only). `update()` then drains both sets and
// makes the new pairs, so several changes can be gathered before one call. `pairs_` and
// `partners_` are the two directions of one relation and are written together; between updates a
// pair can name a container that went.
bool isDialogCandidate(const SwayWindow& window) {
    return window.floating && !window.scratchpadWindow && window.processIdentifier > 0;
}

} // namespace

void SwayPairs::setToplevel(const Toplevel& toplevel) {
    toplevels_.insert(toplevel.id, toplevel);
    examine_.insert(toplevel.id);
}

// Unlike a container's removal, this drops the pair at once. The container is then free, and a
// toplevel still in `unagreed_` can take it at the next update.
void SwayPairs::removeToplevel(quint64 id) {
    toplevels_.remove(id);
    const auto pair = pairs_.find(id);
    if (pair != pairs_.end()) {
        const auto partner = partners_.find(*pair);
        if (partner != partners_.end() && *partner == id) {
            partners_.erase(partner);
        }
        pairs_.erase(pair);
    }
    unagreed_.remove(id);
    examine_.remove(id);
    touched_.remove(id);
}

void SwayPairs::noteContainer(const SwayWindow& window) {
    QList<qint64>& cons = byLook_[{window.appId, window.title}];
    // Kept in ascending id order, because `update()` takes the first free container as the oldest.
    cons.insert(std::lower_bound(cons.begin(), cons.end(), window.conId), window.conId);
    if (window.focused) {
        focused_.insert(window.conId);
    }
    dialogCandidates_ += isDialogCandidate(window) ? 1 : 0;
}

// Needs the values the container was noted with: another title would miss its list, and another
// floating state would put the dialog count off.
void SwayPairs::forgetContainer(const SwayWindow& window) {
    const auto look = byLook_.find({window.appId, window.title});
    if (look != byLook_.end()) {
        look->removeOne(window.conId);
        // Empty lists go, or each title a window ever had would leave an entry behind.
        if (look->isEmpty()) {
            byLook_.erase(look);
        }
    }
    focused_.remove(window.conId);
    dialogCandidates_ -= isDialogCandidate(window) ? 1 : 0;
}

void SwayPairs::setContainer(const SwayWindow& window) {
    const auto found = containers_.find(window.conId);
    const auto partner = partners_.constFind(window.conId);
    if (found == containers_.end()) {
        containers_.emplace(window.conId, window);
        noteContainer(window);
        // A toplevel still paired with a container of this id that went.
        if (partner != partners_.cend()) {
            examine_.insert(*partner);
            touched_.insert(*partner);
        }
        return;
    }
    SwayWindow& known = found->second;
    if (known == window) {
        return;
    }
    const bool sameLook = known.appId == window.appId && known.title == window.title;
    // The old record is taken out of the indexes before it is overwritten, as its look is the key
    // there.
    forgetContainer(known);
    known = window;
    noteContainer(known);
    // A change of focus alone cannot break agreement on the look, so the toplevel is just
    // reported; a new title or app ID has it examined.
    if (partner != partners_.cend()) {
        (sameLook ? touched_ : examine_).insert(*partner);
    }
}

void SwayPairs::removeContainer(qint64 conId) {
    const auto found = containers_.find(conId);
    if (found == containers_.end()) {
        return;
    }
    forgetContainer(found->second);
    containers_.erase(found);
    // The pair stays until the next update, which pairs its toplevel anew.
    const auto partner = partners_.constFind(conId);
    if (partner != partners_.cend()) {
        examine_.insert(*partner);
    }
}

void SwayPairs::setContainers(const QList<SwayWindow>& windows) {
    QSet<qint64> shown;
    shown.reserve(windows.size());
    for (const SwayWindow& window : windows) {
        shown.insert(window.conId);
        setContainer(window);
    }
    // Collected first, since `removeContainer` erases from the map this loop walks.
    QList<qint64> gone;
    for (const auto& [conId, window] : containers_) {
        if (!shown.contains(conId)) {
            gone.append(conId);
        }
    }
    for (const qint64 conId : std::as_const(gone)) {
        removeContainer(conId);
    }
}

// The pointer goes into a map node: it stays valid until that container is removed, and a later
// `setContainer` changes what it shows.
const SwayWindow* SwayPairs::container(qint64 conId) const {
    const auto found = containers_.find(conId);
    return found == containers_.end() ? nullptr : &found->second;
}

const SwayWindow* SwayPairs::partnerOf(quint64 toplevel) const {
    const auto pair = pairs_.constFind(toplevel);
    return pair == pairs_.cend() ? nullptr : container(*pair);
}

QList<quint64> SwayPairs::update() {
    // Only toplevels that had no partner that agrees, or that changed, or whose partner changed,
    // can be without one now: every other pair still agrees and stays.
    QSet<quint64> candidates = unagreed_;
    candidates.unite(examine_);
    examine_.clear();
    QList<const Toplevel*> unpaired;
    for (const quint64 id : std::as_const(candidates)) {
        const auto toplevel = toplevels_.constFind(id);
        if (toplevel == toplevels_.cend()) {
            continue;
        }
        const SwayWindow* partner = partnerOf(id);
        if (partner == nullptr || partner->appId != toplevel->appId ||
            partner->title != toplevel->title) {
            unpaired.append(&*toplevel);
        }
    }
    std::sort(unpaired.begin(), unpaired.end(),
              [](const Toplevel* a, const Toplevel* b) { return a->age < b->age; });
    QSet<quint64> unpairedIds;
    unpairedIds.reserve(unpaired.size());
    for (const Toplevel* toplevel : std::as_const(unpaired)) {
        unpairedIds.insert(toplevel->id);
    }
    // A container is free unless a pair that agrees holds it, or it was given in this update.
    QSet<qint64> given;
    // Containers held by toplevels being paired again count as free too, so two of them can swap.
    const auto isFree = [&](qint64 conId) {
        if (given.contains(conId)) {
            return false;
        }
        const auto partner = partners_.constFind(conId);
        return partner == partners_.cend() || unpairedIds.contains(*partner);
    };
    // Oldest toplevel first: the free container of its look whose focus agrees with its
    // activated state, else the oldest free one.
    QHash<quint64, qint64> chosen;
    for (const Toplevel* toplevel : std::as_const(unpaired)) {
        const auto cons = byLook_.constFind({toplevel->appId, toplevel->title});
        if (cons == byLook_.cend()) {
            continue;
        }
        // Zero stands for no container, here and in the comparison of before and after, so pairing
        // relies on ids not being 0.
        qint64 first = 0;
        qint64 pick = 0;
        for (const qint64 conId : *cons) {
            if (!isFree(conId)) {
                continue;
            }
            if (first == 0) {
                first = conId;
            }
            // With 7 unfocused and 9 focused, both free, an active toplevel gets 9 and an inactive
            // one 7; were neither focused, the active one would fall back to 7.
            if (containers_.at(conId).focused == toplevel->active) {
                pick = conId;
                break;
            }
        }
        if (pick == 0) {
            pick = first;
        }
        if (pick != 0) {
            chosen.insert(toplevel->id, pick);
            given.insert(pick);
        }
    }
    // A pair whose sides disagree for a moment (one has the new title, the other not yet)
    // holds, unless a side found an exact partner above.
    for (const Toplevel* toplevel : std::as_const(unpaired)) {
        if (chosen.contains(toplevel->id)) {
            continue;
        }
        const auto old = pairs_.constFind(toplevel->id);
        // A container that went cannot hold its pair, nor can one an exact match has just taken.
        if (old != pairs_.cend() && containers_.count(*old) != 0 && !given.contains(*old)) {
            chosen.insert(toplevel->id, *old);
            given.insert(*old);
        }
    }
    QList<quint64> changed;
    // All old reverse links go before new ones are written. If toplevels 1 and 2 swap containers
    // 10 and 11, both entries are cleared, then 11 leads to 1 and 10 to 2.
    for (const Toplevel* toplevel : std::as_const(unpaired)) {
        const auto old = pairs_.constFind(toplevel->id);
        if (old != pairs_.cend() && partners_.value(*old) == toplevel->id) {
            partners_.remove(*old);
        }
    }
    for (const Toplevel* toplevel : std::as_const(unpaired)) {
        const quint64 id = toplevel->id;
        const qint64 before = pairs_.value(id, 0);
        const qint64 after = chosen.value(id, 0);
        if (after != 0) {
            pairs_.insert(id, after);
            partners_.insert(after, id);
        } else {
            pairs_.remove(id);
        }
        if (before != after) {
            changed.append(id);
        }
    }
    // Toplevels that just found an exact partner stay in here as well; the next update sees that
    // they agree and lets them go.
    unagreed_ = std::move(unpairedIds);
    // A toplevel that was touched and also got another partner is in the result twice.
    for (const quint64 id : std::as_const(touched_)) {
        if (toplevels_.contains(id)) {
            changed.append(id);
        }
    }
    touched_.clear();
    return changed;
}

} // namespace lullwick
