// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "X11WindowRecord.h"
#include "XcbRequest.h"
#include "monitor/workspace/WindowActions.h"
#include "monitor/workspace/Workspace.h"
#include "monitor/workspace/catalog/DesktopEntryCatalog.h"
#include "monitor/workspace/model/AppIdentity.h"
#include "monitor/workspace/model/InstanceModel.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QSocketNotifier>
#include <QTimer>
#include <memory>
#include <unordered_map>
#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

namespace lullwick {

/// The running applications of an X11 desktop: X events and batched requests keep the window
/// records current, and the shared app-ID rules and instance model make apps of them. Reading
/// the list or any state sends nothing to the X server; each update sends its requests in one
/// batch and takes the replies once they are in, never waiting for them. The desktop found at
/// the start is listed, in one report, once it has been read.
///
/// A window whose process is not known (a remote client, a server without X-Resource) belongs
/// to an instance of its own client, with process identifier -1. Lullwick's own process is
/// listed but never acted on.
class X11Workspace final : public Workspace, private WindowActions {
    Q_OBJECT
public:
    /// Follows the desktop of `connection` on screen `screenNumber`, listing nothing until its
    /// first read is in. The connection stays the caller's, must outlive the workspace and carry
    /// no other user's events; the catalog too must outlive it. On a broken connection the list
    /// is empty and `connectionLost` follows.
    X11Workspace(xcb_connection_t* connection, int screenNumber, const DesktopEntryCatalog& catalog,
                 std::optional<QString> ownBundleIdentifier, QObject* parent = nullptr);
    ~X11Workspace() override;

    /// Opens the display named by $DISPLAY and follows it, owning the connection; null when no
    /// display can be opened.
    static std::unique_ptr<X11Workspace>
    connectToDefaultDisplay(const DesktopEntryCatalog& catalog,
                            std::optional<QString> ownBundleIdentifier);

    QList<RunningApplicationPtr> runningApplications() const override;
    std::optional<QString> applicationLocation(const QString& bundleIdentifier) const override;
    QString iconForFile(const QString& path) const override;
    std::optional<QString> ownBundleIdentifier() const override { return ownBundleIdentifier_; }
    std::optional<quint64> memoryFootprint(qint32 processIdentifier) const override;
    QList<qint32> childProcessIdentifiers(qint32 processIdentifier) const override;

    /// True once the window's first read was applied, so it belongs to an app (or to none).
    bool knowsWindow(xcb_window_t window) const;
    /// The requests sent to the X server so far.
    quint64 requestCount() const { return requests_.count(); }
    /// True once the connection broke; nothing is sent after.
    bool isConnectionLost() const { return lost_; }
    /// False when the server has no X-Resource 1.2: then only `_NET_WM_PID` of windows from this
    /// machine gives a process.
    bool hasClientProcessQuery() const { return hasXRes_; }

signals:
    /// The X connection broke; sent once. The listed objects keep their last state.
    void connectionLost();

private:
    struct WindowRead;
    struct Pass;

    void start();
    void onSocketReadable();
    void onSettled();
    void settleSoon();
    void onAboutToBlock();
    /// Whether the socket wakes the loop when something comes.
    void setWatching(bool on);
    void drainEvents(bool readSocket);
    void handleEvent(const xcb_generic_event_t& event);
    void update();
    bool hasPendingWork() const;
    bool hasRequestsToSend() const;
    bool passAnswered();
    void sendPass();
    void finishPass(Pass& pass);
    QHash<quint32, qint32> clientProcesses(XcbClientIdsRequest& request) const;
    void applyWindowRead(WindowRead& read, const QHash<quint32, qint32>& owners);
    void applyPropertyNames(WindowRead& read);
    /// The property bit of `atom` among those read (see X11WindowRecord::Property); 0 for others.
    quint32 propertyOf(xcb_atom_t atom) const;
    /// The process of the window's client, from the server's answer (`ownerPid`) or the
    /// window's own word (`netWmPid`), and the machine it names.
    void resolveOwner(X11WindowRecord& record, const std::optional<QString>& machine,
                      qint32 netWmPid, qint32 ownerPid);
    void resolveIdentity(X11WindowRecord& record, AppIdentity::Clues clues);
    bool isThisMachine(const QString& host) const;
    void applyModel();
    /// Puts the window's pending parts in line for a pass.
    void queueRead(X11WindowRecord& record);
    /// The model learns of the window's change at the next update.
    void noteChanged(X11WindowRecord& record);
    void eraseRecord(std::unordered_map<xcb_window_t, X11WindowRecord>::iterator record);
    void applyClientList(QList<xcb_window_t> list);
    void onProcessEnded(qint32 processIdentifier);
    bool checkConnection();
    bool canAct() const override;
    void minimize(const QList<quint64>& windows) override;
    qsizetype close(const QList<quint64>& windows) override;
    bool requestUpdate() override;

    xcb_connection_t* connection_;
    XcbRequests requests_;
    xcb_connection_t* ownedConnection_ = nullptr;
    int screenNumber_;
    const DesktopEntryCatalog& catalog_;
    std::optional<QString> ownBundleIdentifier_;
    qint32 ownProcess_;
    QString hostName_;
    QString lastMachine_;

    xcb_ewmh_connection_t ewmh_{};
    bool ewmhReady_ = false;
    xcb_window_t root_ = XCB_NONE;
    quint32 resourceMask_ = 0;
    xcb_atom_t gtkApplicationIdAtom_ = XCB_NONE;
    xcb_atom_t kdeDesktopFileAtom_ = XCB_NONE;
    xcb_atom_t deleteWindowAtom_ = XCB_NONE;
    xcb_atom_t changeStateAtom_ = XCB_NONE;
    bool hasXRes_ = false;

    std::unordered_map<xcb_window_t, X11WindowRecord> windows_;
    QList<xcb_window_t> clientList_;
    /// The windows with parts still to read, in the order they came: a pass sends the first
    /// of them instead of looking through every window.
    std::vector<xcb_window_t> readQueue_;
    /// What the model has yet to learn: windows changed, in the order they changed, and gone.
    std::vector<xcb_window_t> modelChanged_;
    QList<quint64> modelRemoved_;
    /// Listed windows whose record went before the list said so, to be found again should
    /// the list keep them.
    std::vector<xcb_window_t> lostListed_;
    xcb_window_t activeWindow_ = XCB_NONE;
    xcb_window_t activeTransientFor_ = XCB_NONE;
    bool clientListDirty_ = true;
    bool activeDirty_ = true;
    bool activeTransientDirty_ = false;
    bool modelDirty_ = true;
    bool windowsPending_ = false;

    InstanceModel model_;
    /// The batch whose answers are on their way; one at a time.
    std::unique_ptr<Pass> pass_;
    /// While it runs, the answers of a large batch are left to pile up in the server.
    QTimer pileUp_;
    int heldPasses_ = 0;

    std::unique_ptr<QSocketNotifier> notifier_;
    /// An epoll set holding only the socket, which the notifier watches; -1 when the notifier
    /// watches the socket itself.
    int watchFd_ = -1;
    bool watching_ = true;
    /// Runs while a burst of events is still coming; the socket is read when it fires.
    QTimer settle_;
    QMetaObject::Connection aboutToBlock_;
    bool lost_ = false;
    bool updating_ = false;
    bool updateQueued_ = false;
};

} // namespace lullwick
