// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "monitor/workspace/toplevel/ToplevelSource.h"

#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QSet>
#include <QString>
#include <map>
#include <memory>
#include <vector>

class QSocketNotifier;
struct wl_array;
struct wl_callback;
struct wl_display;
struct wl_registry;
struct org_kde_plasma_window;
struct org_kde_plasma_window_management;

namespace lullwick {

/// KDE Plasma's window list, over KWin's `org_kde_plasma_window_management` protocol on a
/// Wayland connection of its own (Qt's may be X11, or shared with widgets we do not control).
///
/// Events are read on the main thread when the display's socket is readable and applied in one
/// batch when the event loop is about to block, so `windows()` is a plain read between batches.
/// A window is listed once KWin has sent all its initial state, never half described.
///
/// KWin offers the protocol only to programs its desktop files permit; without the grant the
/// sight is `notPermitted` (`unsupportedDesktop` for a KWin too old to name windows by UUID).
/// Until the compositor has answered the first time the list is empty and the sight
/// `complete`; the first `windowsChanged` after that comes with the whole list.
///
/// KWin sends its whole stacking order in one message; past about a hundred windows that outgrows
/// what a Wayland message may carry, and KWin gives up on the connection without a word, closing
/// it only at the next request. So a batch that changed the list asks KWin for an answer, and
/// such a connection shows as `lost` at once rather than at the next minimize or close.
///
/// Each batch tells what it changed (`lastChanges`), and costs what changed, not what the
/// desktop holds.
class KdeToplevelSource final : public ToplevelSource {
    Q_OBJECT
public:
    /// Connects to the Wayland display `display` names (a socket name in $XDG_RUNTIME_DIR or an
    /// absolute path), or to $WAYLAND_DISPLAY when empty. When that fails the sight is `lost`.
    explicit KdeToplevelSource(const QString& display = {}, QObject* parent = nullptr);
    ~KdeToplevelSource() override;

    QList<ToplevelWindow> windows() const override;
    const ToplevelChanges* lastChanges() const override { return &changes_; }
    const ToplevelWindow* window(quint64 id) const override;
    WorkspaceSight sight() const override { return sight_; }
    void minimize(quint64 window) override;
    bool close(quint64 window) override;
    void activate(quint64 window) override;
    /// When not permitted or lost, connects again: KWin grants a newly installed desktop file's
    /// permission to the next connection, without a restart.
    void fixSight() override;

    /// True once the compositor answered the first time (permitted or not), or the connection
    /// failed: the sight is then what it says.
    bool isSettled() const { return settled_; }
    /// The requests sent to KWin so far, on every connection.
    quint64 requestCount() const { return requestCount_; }
    /// The protocol version in use; 0 while not bound.
    quint32 boundVersion() const { return version_; }

    /// The newest protocol version used; newer compositors offer it too.
    static constexpr quint32 kMaxVersion = 16;
    /// The oldest version with windows known by UUID (what Plasma 6 keeps).
    static constexpr quint32 kMinVersion = 13;

private:
    struct Record;

    void connectToDisplay();
    void requestSync();
    void probe();
    void disconnect();
    void onReadable();
    void onAboutToBlock();
    void flush();
    void markLost();
    bool canRequest() const;
    void setSight(WorkspaceSight sight);
    Record* find(quint64 window) const;
    void setState(quint64 window, quint32 flag);
    void addWindow(const char* uuid);
    void removeRecord(Record* record);
    /// Brings what readers see up to date; false when it stayed as it was.
    bool publish();

    static void onGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface,
                         uint32_t version);
    static void onGlobalRemove(void* data, wl_registry* registry, uint32_t name);
    static void onSyncDone(void* data, wl_callback* callback, uint32_t serial);
    static void onProbeDone(void* data, wl_callback* callback, uint32_t serial);
    static void onShowDesktopChanged(void* data, org_kde_plasma_window_management* management,
                                     uint32_t state);
    static void onWindow(void* data, org_kde_plasma_window_management* management, uint32_t id);
    static void onStackingOrderChanged(void* data, org_kde_plasma_window_management* management,
                                       wl_array* ids);
    static void onStackingOrderUuidChanged(void* data, org_kde_plasma_window_management* management,
                                           const char* uuids);
    static void onWindowWithUuid(void* data, org_kde_plasma_window_management* management,
                                 uint32_t id, const char* uuid);

    QString displayName_;
    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_callback* sync_ = nullptr;
    wl_callback* probe_ = nullptr;
    org_kde_plasma_window_management* management_ = nullptr;
    uint32_t managementName_ = 0;
    quint32 version_ = 0;
    QSocketNotifier* readNotifier_ = nullptr;
    QSocketNotifier* writeNotifier_ = nullptr;
    QMetaObject::Connection aboutToBlock_;

    // In the order KWin announced them.
    std::vector<std::unique_ptr<Record>> records_;
    // Their UUIDs, so a window announced again is known at once, however many there are.
    QSet<QString> uuids_;
    QHash<quint64, Record*> byId_;
    // Since the last batch: the described windows that changed and those that went, unless the
    // whole list is to be compared (a new connection tells everything anew).
    QSet<quint64> touched_;
    QList<quint64> gone_;
    bool compareWhole_ = true;
    quint64 nextId_ = 1;
    quint64 requestCount_ = 0;
    // The list may differ from what was published.
    bool dirty_ = false;
    // `windowsChanged` is due even if the list stayed (the first answer, a lost connection).
    bool announce_ = false;
    int settleStage_ = 0;
    // The list changed again after the probe on its way was sent.
    bool probeAgain_ = false;
    // The current connection failed; nothing more is read from it or sent on it.
    bool broken_ = false;
    // KWin offered the list in a version older than `kMinVersion`.
    bool offeredTooOld_ = false;
    // What readers see, and what the next batch will show them.
    bool settled_ = false;
    bool pendingSettled_ = false;
    WorkspaceSight sight_ = WorkspaceSight::complete;
    WorkspaceSight pendingSight_ = WorkspaceSight::complete;
    std::map<quint64, ToplevelWindow> published_;
    mutable QList<ToplevelWindow> publishedAsList_;
    mutable bool publishedAsListKept_ = false;
    ToplevelChanges changes_;
};

} // namespace lullwick
