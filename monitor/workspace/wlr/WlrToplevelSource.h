// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SwayIpc.h"
#include "SwayPairs.h"
#include "SwayWindow.h"
#include "monitor/workspace/toplevel/ToplevelSource.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QSocketNotifier>
#include <QTimer>
#include <map>
#include <memory>
#include <vector>

struct wl_callback;
struct wl_display;
struct wl_registry;
struct wl_seat;
struct zwlr_foreign_toplevel_manager_v1;

namespace lullwick {

/// The windows of a wlroots compositor (sway, labwc, Hyprland, river, Wayfire, niri) over
/// `zwlr_foreign_toplevel_manager_v1` version 3, on a Wayland connection of its own, read from
/// its socket on the main loop without ever waiting. The protocol's events are applied in one
/// batch per turn of the event loop, after which `windowsChanged` is sent once.
///
/// On sway, with the path of its IPC socket, the windows also carry their process ids from the
/// IPC tree, hiding moves a window to the scratchpad (sway ignores minimise requests), a window
/// in the scratchpad counts as minimised, and a floating window beside a main window of the same
/// process counts as that window's dialog (sway marks none). There a new window is listed only
/// once the IPC tree has seen it, so it never shows first without its process. Elsewhere the
/// windows have no process id and hiding asks the compositor to minimise.
///
/// When the compositor or sway's IPC goes away, `sight()` becomes `lost` and the last windows
/// stay listed.
///
/// Each batch tells what it changed (`lastChanges`), and costs what changed, not what the
/// desktop holds.
class WlrToplevelSource final : public ToplevelSource {
    Q_OBJECT
public:
    /// Connects to the Wayland display `display` (a socket name or an absolute path; empty for
    /// $WAYLAND_DISPLAY) and, when `swaySocket` is not empty, to sway's IPC at that path. When
    /// sway's IPC cannot be reached the source works as on any wlroots compositor.
    explicit WlrToplevelSource(const QString& display, const QString& swaySocket = {},
                               QObject* parent = nullptr);
    ~WlrToplevelSource() override;

    QList<ToplevelWindow> windows() const override;
    const ToplevelChanges* lastChanges() const override { return &changes_; }
    const ToplevelWindow* window(quint64 id) const override;
    /// `complete` from the start, `unsupportedDesktop` once the compositor turned out not to
    /// offer the protocol, `lost` when the display cannot be reached or went away.
    WorkspaceSight sight() const override { return sight_; }
    void minimize(quint64 window) override;
    bool close(quint64 window) override;
    void activate(quint64 window) override;

    /// True once the compositor's globals are known, every change read is applied and, on sway,
    /// every IPC answer asked for is in (or the IPC failed): the list is all there is to know.
    bool isSettled() const;
    /// True while sway's IPC is connected and answering.
    bool hasSwayIpc() const { return ipc_ != nullptr && ipc_->isReady(); }
    /// The requests sent so far, to the compositor and to sway's IPC, for tests and benchmarks.
    quint64 requestCount() const;
    /// The toplevel events read so far, for benchmarks.
    quint64 eventCount() const { return eventCount_; }

private:
    struct Toplevel;
    friend struct WlrListeners;

    void onReadable();
    void flush();
    void lose();
    void scheduleBatch();
    void applyBatch();
    /// The window as the protocol and sway's pair of it tell it now.
    ToplevelWindow describe(const Toplevel& toplevel, bool withSway) const;
    bool isListed(const Toplevel& toplevel) const;
    /// sway's dialogs, found anew where there may be any; each window whose dialog parent
    /// changed is marked.
    void findDialogs();
    void onTree(const QList<SwayWindow>& windows, quint64 serial);
    void onWindowEvent(const SwayWindowEvent& event);
    void onIpcEnded();
    Toplevel* find(quint64 window) const;
    bool isHeldBack(const Toplevel& toplevel) const;
    void judgeInitialOrder();

    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_callback* globalsDone_ = nullptr;
    wl_callback* initialDone_ = nullptr;
    wl_seat* seat_ = nullptr;
    zwlr_foreign_toplevel_manager_v1* manager_ = nullptr;
    std::unique_ptr<QSocketNotifier> readNotifier_;
    std::unique_ptr<QSocketNotifier> writeNotifier_;
    QTimer batch_;

    std::vector<std::unique_ptr<Toplevel>> toplevels_;
    QHash<quint64, Toplevel*> byId_;
    // Ids rise in the order the windows appeared, which is the list's order.
    quint64 nextId_ = 1;
    // What readers see: the windows as the last batch listed them.
    std::map<quint64, ToplevelWindow> listed_;
    mutable QList<ToplevelWindow> windowsAsList_;
    mutable bool windowsAsListKept_ = false;
    ToplevelChanges changes_;
    // Windows that may read otherwise at the next batch, and listed windows that closed.
    QSet<quint64> dirty_;
    QList<quint64> closed_;
    // Windows that told their state but wait for sway before they are listed.
    QSet<quint64> held_;
    // Windows that name a parent: while there are none, a window that closes leaves no dialog.
    qint64 withParent_ = 0;
    WorkspaceSight sight_ = WorkspaceSight::complete;
    bool globalsKnown_ = false;
    bool initialListKnown_ = false;
    qint64 initialCount_ = 0;
    qint64 laterCount_ = 0;
    bool initialOrderJudged_ = false;
    bool lost_ = false;
    quint64 requestCount_ = 0;
    quint64 eventCount_ = 0;

    // sway's side.
    SwayIpc* ipc_ = nullptr;
    bool ipcSettled_ = true;
    SwayPairs pairs_;
    quint64 treeSerial_ = 0;
    quint64 syncSerial_ = 0;
    // The last batch read the windows with sway's pairs.
    bool withSway_ = false;
    QHash<quint64, quint64> dialogs_;
};

} // namespace lullwick
