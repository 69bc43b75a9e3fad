// SPDX-License-Identifier: GPL-3.0-or-later
#include "ToplevelChangesMirror.h"

namespace lullwick {

// Starts from a full copy of the source's windows and the number of its last batch, then replays
// each batch of changes on that copy when the source signals. After each replay the copy is
// compared with the source's list, and differences are kept as text instead of stopping the test.
ToplevelChangesMirror::ToplevelChangesMirror(const ToplevelSource& source) : source_(source) {
    for (const ToplevelWindow& window : source_.windows()) {
        windows_.emplace(window.id, window);
    }
    if (const ToplevelChanges* told = source_.lastChanges()) {
        batch_ = told->batch;
    }
    connection_ = QObject::connect(&source_, &ToplevelSource::windowsChanged, [this] { follow(); });
}

ToplevelChangesMirror::~ToplevelChangesMirror() {
    // The connection has no receiver object to end it, and its lambda captures this mirror, so it
    // must be cut here.
    QObject::disconnect(connection_);
}

void ToplevelChangesMirror::follow() {
    ++batches_;
    const QString at = QStringLiteral("batch %1: ").arg(batches_);
    const ToplevelChanges* told = source_.lastChanges();
    if (told == nullptr) {
        faults_.append(at + QStringLiteral("no changes told"));
        return;
    }
    // Batches must count up by one: after 7 comes 8. The told number is then adopted, so one gap
    // gives one fault and not one for every later batch.
    if (told->batch != batch_ + 1) {
        faults_.append(at + QStringLiteral("counted %1 after %2").arg(told->batch).arg(batch_));
    }
    batch_ = told->batch;
    // Removals go first, so an ID both removed and changed in one batch ends up present.
    for (const quint64 id : told->removed) {
        if (windows_.erase(id) == 0) {
            faults_.append(at + QStringLiteral("window %1 went but was not listed").arg(id));
        }
    }
    const QList<ToplevelWindow> listed = source_.windows();
    std::map<quint64, qsizetype> places;
    for (qsizetype i = 0; i < listed.size(); ++i) {
        places.emplace(listed[i].id, i);
    }
    qsizetype before = -1;
    for (const quint64 id : told->changed) {
        const auto place = places.find(id);
        const ToplevelWindow* window = source_.window(id);
        if (window == nullptr || place == places.end()) {
            faults_.append(at + QStringLiteral("window %1 changed but is not listed").arg(id));
            continue;
        }
        // Places must strictly rise. With 5, 9, 2 listed, changes told as 9, 2 have places 1, 2
        // and pass; 2, 5 have places 2, 0 and fail, as does an ID told twice.
        if (place->second <= before) {
            faults_.append(at + QStringLiteral("window %1 told out of the list's order").arg(id));
        }
        before = place->second;
        windows_[id] = *window;
    }
    // Equal sizes together with every listed window found equal also rule out extra windows left
    // in the copy.
    bool same = static_cast<size_t>(listed.size()) == windows_.size();
    for (const ToplevelWindow& window : listed) {
        const auto found = windows_.find(window.id);
        same = same && found != windows_.end() && found->second == window;
    }
    if (!same) {
        faults_.append(at + QStringLiteral("%1 windows followed, %2 listed, or some differ")
                                .arg(windows_.size())
                                .arg(listed.size()));
    }
}

} // namespace lullwick
