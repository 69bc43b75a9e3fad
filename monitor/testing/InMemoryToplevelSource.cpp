// SPDX-License-Identifier: GPL-3.0-or-later
#include "InMemoryToplevelSource.h"

#include <QTimer>
#include <algorithm>

namespace lullwick {

// Keeps a working list of windows that setters and requests edit, and announces it in batches
// through commit. Requests are recorded first, then followed only if the window is held and the
// sight is not lost. Once change telling is on, commit compares the working list with a copy taken
// at the commit before.
InMemoryToplevelSource::InMemoryToplevelSource(QObject* parent) : ToplevelSource(parent) {}

QList<ToplevelWindow> InMemoryToplevelSource::windows() const {
    ++calls_;
    return windows_;
}

const ToplevelChanges* InMemoryToplevelSource::lastChanges() const {
    ++calls_;
    return tellsChanges_ ? &changes_ : nullptr;
}

const ToplevelWindow* InMemoryToplevelSource::window(quint64 id) const {
    ++calls_;
    for (const ToplevelWindow& w : windows_) {
        if (w.id == id) {
            // Points into windows_, so it holds only until the list is next modified.
            return &w;
        }
    }
    return nullptr;
}

void InMemoryToplevelSource::tellChanges() {
    tellsChanges_ = true;
    // Without this starting copy the first commit would list every window already held as changed.
    committed_ = windows_;
}

ToplevelWindow* InMemoryToplevelSource::find(quint64 window) {
    for (ToplevelWindow& w : windows_) {
        if (w.id == window) {
            return &w;
        }
    }
    return nullptr;
}

void InMemoryToplevelSource::minimize(quint64 window) {
    ++calls_;
    requests_.append({Request::minimize, window});
    if (ToplevelWindow* w = find(window); w != nullptr && sight_ != WorkspaceSight::lost) {
        w->minimized = true;
        w->active = false;
        commitLater();
    }
}

bool InMemoryToplevelSource::close(quint64 window) {
    ++calls_;
    requests_.append({Request::close, window});
    return find(window) != nullptr && sight_ != WorkspaceSight::lost;
}

void InMemoryToplevelSource::activate(quint64 window) {
    ++calls_;
    requests_.append({Request::activate, window});
    if (ToplevelWindow* w = find(window); w != nullptr && sight_ != WorkspaceSight::lost) {
        // A copy is needed: setWindow clears active on every held window first, which would also
        // wipe the flag if it were set in place.
        ToplevelWindow changed = *w;
        changed.active = true;
        changed.minimized = false;
        setWindow(changed);
        commitLater();
    }
}

void InMemoryToplevelSource::setWindow(const ToplevelWindow& window) {
    if (window.active) {
        for (ToplevelWindow& w : windows_) {
            w.active = false;
        }
    }
    if (ToplevelWindow* w = find(window.id)) {
        *w = window;
    } else {
        windows_.append(window);
    }
}

void InMemoryToplevelSource::removeWindow(quint64 window) {
    windows_.removeIf([window](const ToplevelWindow& w) { return w.id == window; });
}

void InMemoryToplevelSource::commit() {
    if (tellsChanges_) {
        // Rises at each commit, even one that finds no difference.
        ++changes_.batch;
        changes_.changed.clear();
        changes_.removed.clear();
        for (const ToplevelWindow& w : std::as_const(windows_)) {
            const auto before = std::find_if(committed_.cbegin(), committed_.cend(),
                                             [&](const ToplevelWindow& c) { return c.id == w.id; });
            // New and altered windows both land here: going from windows 1 and 2 to an altered 2
            // and a new 3 gives changed 2, 3 and removed 1.
            if (before == committed_.cend() || *before != w) {
                changes_.changed.append(w.id);
            }
        }
        for (const ToplevelWindow& c : std::as_const(committed_)) {
            if (std::none_of(windows_.cbegin(), windows_.cend(),
                             [&](const ToplevelWindow& w) { return w.id == c.id; })) {
                changes_.removed.append(c.id);
            }
        }
        committed_ = windows_;
    }
    emit windowsChanged();
}

void InMemoryToplevelSource::commitLater() {
    // Requests made in the same turn share one commit, so minimising two windows sends
    // windowsChanged once.
    if (commitQueued_) {
        return;
    }
    commitQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the commit, so a request made by a slot of windowsChanged can queue the
        // next one.
        commitQueued_ = false;
        commit();
    });
}

void InMemoryToplevelSource::setSight(WorkspaceSight sight) {
    if (sight == sight_) {
        return;
    }
    sight_ = sight;
    emit sightChanged();
}

} // namespace lullwick
