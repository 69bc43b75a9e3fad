// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SwayWindow.h"
#include "monitor/workspace/toplevel/ToplevelWindow.h"

#include <QHash>
#include <QList>

namespace lullwick {

/// Pairs the windows of the toplevel protocol with the windows of sway's IPC tree. The two
/// share no identifier, so a pair is made of what both tell: the same app ID and title; among
/// several such, the one whose focus agrees with the protocol's activated state, then the
/// oldest container for the oldest toplevel. A pair once made holds while both windows live, also
/// while one side has already reported a new title and the other not yet, and is only given up when
/// either window agrees exactly with another unpaired one; so two windows with the same app ID and
/// title that were paired crosswise are set right as soon as their titles differ.
///
/// `toplevels` come oldest first. Gives each toplevel id its container id; toplevels without a
/// partner are left out. `allAgreed`, when given, tells whether every toplevel kept a pair that
/// agrees: then the same pairs come again until a window comes, goes or changes its look.
///
/// These are the rules whole, over both lists at once; the source follows them change by change
/// through `SwayPairs`, which must pair as this does.
QHash<quint64, qint64> matchSwayWindows(const QList<ToplevelWindow>& toplevels,
                                        const QList<SwayWindow>& swayWindows,
                                        const QHash<quint64, qint64>& previous,
                                        bool* allAgreed = nullptr);
/// The same, for toplevels that live elsewhere (none of them copied).
QHash<quint64, qint64> matchSwayWindows(const QList<const ToplevelWindow*>& toplevels,
                                        const QList<SwayWindow>& swayWindows,
                                        const QHash<quint64, qint64>& previous,
                                        bool* allAgreed = nullptr);

/// sway marks no dialog: it floats windows that have a parent or a fixed size. A floating
/// window that was never put in the scratchpad is taken for a dialog of a main window (tiled,
/// or in the scratchpad) of the same process and app ID, where there is one, else of the same
/// process; gives that main window's toplevel id for each such dialog.
QHash<quint64, quint64> swayDialogParents(const QList<ToplevelWindow>& toplevels,
                                          const QList<SwayWindow>& swayWindows,
                                          const QHash<quint64, qint64>& matches);

} // namespace lullwick
