// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "InstanceWindow.h"
#include "monitor/workspace/RunningApplication.h"
#include "monitor/workspace/WindowActions.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <memory>
#include <optional>
#include <unordered_map>

namespace lullwick {

class ProcessExitWatch;
class WorkspaceInstance;

/// The running instances of a desktop, made from the window records a backend feeds it, the
/// same for every desktop. An instance is what the person sees as one app: one process's windows
/// of one app ID, where a dialog belongs to the app of the window it is a dialog of (whatever
/// it calls itself, whichever process shows it), and a window whose ID no installed entry has
/// (a toolkit's ID, a raw name) to the app its process's other windows name most surely. Windows
/// whose process is not known form an instance per client and app ID, which ends with its last
/// window; a window whose process the desktop has yet to tell forms none.
/// A process's end is learned from a pidfd, so a reused id is never taken for the app.
///
/// Lullwick's own process is listed but never acted on. Reports are sent at the end of the
/// update that caused them, once the whole model is current.
///
/// A desktop may tell that a process's windows are gone only after the kernel told that the
/// process ended. So an end that comes while the process still has windows listed waits for the
/// backend's next update (see `WindowActions::requestUpdate`), and both are applied as one:
/// windows that are still there then were left to a child and form an instance of their own.
class InstanceModel : public QObject {
    Q_OBJECT
public:
    /// The longest an end waits for its windows to go, in milliseconds.
    static constexpr int heldEndLimit = 1000;

    /// `actions` must outlive the model; `ownProcess` is Lullwick's own process id.
    explicit InstanceModel(WindowActions& actions, qint32 ownProcess, QObject* parent = nullptr);
    /// The same, for the process it runs in.
    explicit InstanceModel(WindowActions& actions, QObject* parent = nullptr);
    InstanceModel(const InstanceModel&) = delete;
    InstanceModel& operator=(const InstanceModel&) = delete;
    ~InstanceModel() override;

    /// The process that windows of `client` (0: unknown) may be counted to: the id when the
    /// process runs and is now watched, -1 when it ended, cannot be watched, or the client
    /// outlived an earlier process. A backend asks before reading anything else of the process.
    qint32 adoptProcess(qint32 processIdentifier, quint64 client = 0);
    /// The app ID the sandbox of a watched process records; none for other processes. Read
    /// once per process.
    std::optional<QString> sandboxAppId(qint32 processIdentifier);
    bool isOwnProcess(qint32 processIdentifier) const {
        return processIdentifier > 0 && processIdentifier == ownProcess_;
    }

    /// Every window known now, in the desktop's order (the order in which apps appeared), and
    /// the front window (0 for none: the front app stays as it was), with the window that one
    /// is a dialog of when it is not among `windows` itself.
    void update(QList<InstanceWindow> windows, quint64 activeWindow, quint64 activeParent = 0);
    /// What changed since the last update: each window that is new or whose record changed, in
    /// the desktop's order, and each window that went (ids never given are ignored; none is in
    /// both lists); the front as for `update`. A changed window keeps its place in the order, a
    /// new one comes last.
    void change(QList<InstanceWindow> changed, const QList<quint64>& removed, quint64 activeWindow,
                quint64 activeParent = 0);
    /// The windows last given with the process as theirs.
    QList<quint64> windowsOfProcess(qint32 processIdentifier) const {
        return byProcess_.value(processIdentifier);
    }

    /// One object per instance, in the order they appeared.
    QList<RunningApplicationPtr> runningApplications() const;

    /// See `WorkspaceInstance`.
    void hide(const WorkspaceInstance& app);
    /// Asks each of the instance's main windows that can close to close; dialogs of its other
    /// windows are never asked, since closing one answers its question. While a window of the
    /// instance that appeared after the last request is still open (a dialog or not: not every
    /// desktop says), the app is answering it: nothing is sent
    /// and the request counts as delivered, for the earlier one still stands before the person.
    /// False when no main window can close, the instance ended, it is Lullwick's own, or the
    /// desktop cannot be reached.
    bool terminate(WorkspaceInstance& app);
    /// A dialog that appeared after the instance's last quit request is still open.
    bool isAnsweringQuit(const WorkspaceInstance& app) const;

signals:
    /// A watched process ended; sent before the model and its reports follow, so a backend can
    /// forget the id in its own records.
    void processEnded(qint32 processIdentifier);
    void applicationDeactivated(const lullwick::RunningApplicationPtr& app);
    void applicationTerminated(const lullwick::RunningApplicationPtr& app);
    void applicationLaunched(const lullwick::RunningApplicationPtr& app);
    void runningApplicationsChanged();

private:
    struct Reports {
        QList<RunningApplicationPtr> launched;
        QList<RunningApplicationPtr> deactivated;
        QList<RunningApplicationPtr> terminated;
        bool listChanged = false;
    };

    /// An instance is a process, or a client where the process is not known, and an app ID;
    /// without the app ID, the owner of windows.
    struct InstanceKey {
        bool byProcess = false;
        qint64 owner = 0;
        QString appId;

        friend bool operator==(const InstanceKey&, const InstanceKey&) = default;
        friend size_t qHash(const InstanceKey& key, size_t seed = 0) {
            return qHashMulti(seed, key.byProcess, key.owner, key.appId);
        }
    };
    using InstancePtr = std::shared_ptr<WorkspaceInstance>;
    /// What the model keeps of a window.
    struct Known {
        /// With the process it is counted to, which may be none where the backend named one.
        InstanceWindow window;
        qint32 reportedProcess = -1;
        /// The count of quit requests when it first appeared.
        quint64 born = 0;
        /// Its place in the order windows appeared.
        quint64 order = 0;
        /// The top of its dialog chain.
        quint64 root = 0;
        /// The instance it belongs to; none while its process is still to be told.
        std::optional<InstanceKey> key;
        /// The window whose ID names that instance.
        quint64 namedBy = 0;
        /// The owner of its root, under which `rooted_` holds it.
        std::optional<InstanceKey> rootOwner;
        /// The count of the front's moves when it first appeared.
        quint64 frontMovesAtBirth = 0;
        /// In `touched_`; and the last placing that took it.
        bool touched = false;
        quint64 placing = 0;
    };
    /// The window that names each touched owner's app, looked up by owner.
    class Namers;

    void emitReports(const Reports& reports);
    void onProcessEnded(qint32 processIdentifier);
    void onHeldEndsDue();
    void endHeldProcesses(Reports& reports, bool dueOnly);
    void endProcess(qint32 processIdentifier, Reports& reports);
    bool listsWindowsOf(qint32 processIdentifier) const;
    void detach(WorkspaceInstance& app);
    bool mayActOn(const WorkspaceInstance& app) const;
    qint32 effectiveProcess(const InstanceWindow& window);

    void setWindow(InstanceWindow window);
    void removeWindow(quint64 id);
    void countToProcess(quint64 id, InstanceWindow& window, qint32 processIdentifier);
    void setParent(quint64 id, quint64 before, quint64 after);
    void setRootOwner(quint64 id, Known& known, std::optional<InstanceKey> owner);
    /// The window and every window whose dialog chain passes through it need placing again.
    void touchTree(quint64 id);
    /// The owner's windows may be named otherwise.
    void touchOwner(const InstanceKey& owner);
    /// Places every touched window, and every window of each owner whose app names may have
    /// changed, in its instance.
    void placeTouched(Reports& reports);
    /// Starts an update: the owners whose apps changed in the last one are named again.
    void beginUpdate();
    quint64 rootOf(quint64 id) const;
    std::optional<InstanceKey> ownerOf(const InstanceWindow& window) const;
    /// The window's instance key and the window that names it, for its root's owner's namer.
    std::pair<std::optional<InstanceKey>, quint64> keyOf(const Known& known,
                                                         const Namers& namers) const;
    quint64 namerOf(const InstanceKey& owner) const;
    void place(quint64 id, Known& known, Reports& reports);
    void unplace(quint64 id, const Known& known, bool moving);
    void markChanged(const InstancePtr& app);
    void forgetInstance(const InstancePtr& app);
    /// The front, and the instances whose windows changed, brought up to date.
    void finish(Reports& reports);
    /// The window is an answer to its app's last quit request and came to the front before the
    /// front moved anywhere else since it appeared.
    bool tookFocusItself(const Known& known) const;

    WindowActions& actions_;
    qint32 ownProcess_;

    /// Each change is applied to these in place: no change walks every window or instance,
    /// only the windows of the owners it concerns.
    QHash<quint64, Known> windows_;
    quint64 windowsSeen_ = 0;
    QHash<qint32, QList<quint64>> byProcess_;
    QHash<quint64, QList<quint64>> byClient_;
    /// The windows that name each window as the one they are a dialog of, known or not yet.
    QHash<quint64, QList<quint64>> children_;
    /// The windows whose dialog chain ends at a window of each owner.
    QHash<InstanceKey, QSet<quint64>> rooted_;
    /// The instances of each owner, in the order they appeared.
    QHash<InstanceKey, QList<InstancePtr>> ownerApps_;
    /// Windows no longer listed whose instance is gone: they join one that appears, start none.
    QSet<quint64> unplaced_;
    quint64 activeWindow_ = 0;
    quint64 activeParent_ = 0;
    QList<InstancePtr> activeApps_;
    /// What the update being applied touched: windows to place again (each once, as its
    /// `touched` tells; an id may stay behind its window's removal), owners whose windows may
    /// be named otherwise, and instances whose windows changed. An update nearly always touches
    /// one window or two: lists, where a set would walk and allocate its slots each time; a
    /// crowd of owners is found through the index.
    QList<quint64> touched_;
    QList<InstanceKey> touchedOwners_;
    QSet<InstanceKey> touchedOwnerIndex_;
    QList<InstancePtr> changedApps_;
    /// Counts the placings; each window notes the last that took it.
    quint64 placings_ = 0;
    /// Owners whose apps came or went: their windows' names follow at the next update, as
    /// they would if every window were placed again then.
    QSet<InstanceKey> ownersToRename_;

    QList<InstancePtr> instances_;
    QHash<InstanceKey, InstancePtr> instancesByKey_;
    QHash<const WorkspaceInstance*, InstanceKey> keys_;
    /// `instances_` as the interface lists them; made again after each change.
    mutable std::optional<QList<RunningApplicationPtr>> listed_;

    std::unordered_map<qint32, std::unique_ptr<ProcessExitWatch>> watches_;
    /// Processes that ended while windows of theirs were listed, waiting for the next update
    /// that no longer lists them, or at the latest for their deadline.
    QHash<qint32, QDeadlineTimer> heldEnds_;
    QTimer heldEndsDue_;
    QHash<qint32, std::optional<QString>> sandboxAppIds_;
    /// Windows and clients that outlived their process: no process of theirs from now on.
    QSet<quint64> orphanWindows_;
    QSet<quint64> endedClients_;

    /// Counts quit requests; each window notes the count when it first appeared.
    quint64 quitRequests_ = 0;
    /// Counts the moves of the front to a window; each window notes the count when it first
    /// appeared.
    quint64 frontMoves_ = 0;
    /// The front window as last applied, and the same when it took the focus by itself.
    quint64 lastFront_ = 0;
    quint64 selfFocused_ = 0;
};

} // namespace lullwick
