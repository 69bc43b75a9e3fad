// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SwayWindow.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <map>

namespace lullwick {

/// The pairs `matchSwayWindows` makes of the toplevel protocol's windows and sway's containers,
/// kept up to date change by change: after the same changes they are the pairs it would make of
/// the whole lists with the pairs before, but a change costs what it touches, not what the
/// desktop holds.
class SwayPairs {
public:
    /// What pairing needs of a toplevel window.
    struct Toplevel {
        quint64 id = 0;
        QString appId;
        QString title;
        bool active = false;
        /// Older windows have a lower age.
        qint64 age = 0;
    };

    /// A toplevel that is listed now, new or changed.
    void setToplevel(const Toplevel& toplevel);
    void removeToplevel(quint64 id);
    /// A container as the tree would show it now, new or changed.
    void setContainer(const SwayWindow& window);
    void removeContainer(qint64 conId);
    /// A whole tree: the containers it does not show went.
    void setContainers(const QList<SwayWindow>& windows);

    /// Pairs again what changed since the last call. Gives the toplevels whose partner is
    /// another, none, or changed itself, in no order.
    QList<quint64> update();

    const SwayWindow* container(qint64 conId) const;
    /// The toplevel's partner as last paired, while it is there; null for none.
    const SwayWindow* partnerOf(quint64 toplevel) const;
    /// Each toplevel's container, as last paired.
    const QHash<quint64, qint64>& pairs() const { return pairs_; }
    /// By container id, so oldest first.
    const std::map<qint64, SwayWindow>& containers() const { return containers_; }
    /// Every toplevel kept a partner that agrees with it at the last update.
    bool allAgreed() const { return unagreed_.isEmpty(); }
    /// A floating container of a known process that was never in the scratchpad is there: a
    /// dialog, perhaps.
    bool mayHaveDialogs() const { return dialogCandidates_ > 0; }
    /// The containers that have sway's focus: one at most, as sway tells it.
    QList<qint64> focusedContainers() const { return focused_.values(); }

private:
    using Look = QPair<QString, QString>;

    void forgetContainer(const SwayWindow& window);
    void noteContainer(const SwayWindow& window);

    std::map<qint64, SwayWindow> containers_;
    /// The containers of each look, oldest first.
    QHash<Look, QList<qint64>> byLook_;
    QHash<quint64, Toplevel> toplevels_;
    QHash<quint64, qint64> pairs_;
    QHash<qint64, quint64> partners_;
    /// The toplevels without a partner that agrees, as the last update left them.
    QSet<quint64> unagreed_;
    /// Toplevels to pair again: they, or their partners, changed their look or went.
    QSet<quint64> examine_;
    /// Toplevels whose partner changed otherwise.
    QSet<quint64> touched_;
    QSet<qint64> focused_;
    int dialogCandidates_ = 0;
};

} // namespace lullwick
