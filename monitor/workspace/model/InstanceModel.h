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
    QList<quint64> windowsOfProcess(qint32 processIdentifier) const;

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

    void apply(Reports& reports);
    void emitReports(const Reports& reports);
    void onProcessEnded(qint32 processIdentifier);
    void onHeldEndsDue();
    void endHeldProcesses(Reports& reports, bool dueOnly);
    void endProcess(qint32 processIdentifier, Reports& reports);
    bool listsWindowsOf(qint32 processIdentifier) const;
    void detach(WorkspaceInstance& app);
    bool mayActOn(const WorkspaceInstance& app) const;
    qint32 effectiveProcess(const InstanceWindow& window);
    /// The top of the window's dialog chain (itself when it is a dialog of no known window).
    qsizetype rootOf(qsizetype index) const;
    /// Fills `keys_` and `namedBy_` for `windows_`.
    void placeWindows();
    /// The window is an answer to its app's last quit request and came to the front before the
    /// front moved anywhere else since it appeared.
    bool tookFocusItself(qsizetype index) const;
    /// An instance is a process, or a client where the process is not known, and an app ID.
    struct InstanceKey {
        bool byProcess = false;
        qint64 owner = 0;
        QString appId;

        friend bool operator==(const InstanceKey&, const InstanceKey&) = default;
        friend size_t qHash(const InstanceKey& key, size_t seed = 0) {
            return qHashMulti(seed, key.byProcess, key.owner, key.appId);
        }
    };

    WindowActions& actions_;
    qint32 ownProcess_;

    QList<InstanceWindow> windows_;
    QHash<quint64, qsizetype> windowIndex_;
    quint64 activeWindow_ = 0;
    quint64 activeParent_ = 0;
    /// For each of `windows_`, the instance it belongs to (none while its process is still to
    /// be told) and the window whose ID names that instance.
    QList<std::optional<InstanceKey>> keys_;
    QList<qsizetype> namedBy_;

    QList<std::shared_ptr<WorkspaceInstance>> instances_;
    QHash<InstanceKey, std::shared_ptr<WorkspaceInstance>> instancesByKey_;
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
    QHash<quint64, quint64> windowBorn_;
    /// Counts the moves of the front to a window; each window notes the count when it first
    /// appeared.
    quint64 frontMoves_ = 0;
    QHash<quint64, quint64> frontMovesAtBirth_;
    /// The front window as last applied, and the same when it took the focus by itself.
    quint64 lastFront_ = 0;
    quint64 selfFocused_ = 0;
};

} // namespace lullwick
