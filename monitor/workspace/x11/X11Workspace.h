// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "X11WindowRecord.h"
#include "monitor/workspace/DesktopEntryCatalog.h"
#include "monitor/workspace/Workspace.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QSocketNotifier>
#include <memory>
#include <unordered_map>
#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

namespace lullwick {

class ProcessExitWatch;
class X11RunningApplication;

/// The running applications of an X11 desktop, kept as a live model fed by X events and pidfds
/// on the main loop. Reading the list or any state sends nothing to the X server; each update
/// sends its requests in one batch and then collects the replies.
///
/// An instance is one process's windows of one app ID; a window whose process is not known (a
/// remote client, a server without X-Resource) forms an instance of its own client, with
/// process identifier -1. Lullwick's own process is listed but never acted on.
class X11Workspace final : public Workspace {
    Q_OBJECT
public:
    /// Follows the desktop of `connection` on screen `screenNumber`. The connection stays the
    /// caller's, must outlive the workspace and carry no other user's events; the catalog too
    /// must outlive it. On a broken connection the list is empty and `connectionLost` follows.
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

    /// The requests sent to the X server so far.
    quint64 requestCount() const { return requestCount_; }
    /// True once the connection broke; nothing is sent after.
    bool isConnectionLost() const { return lost_; }
    /// False when the server has no X-Resource 1.2: then only `_NET_WM_PID` of windows from this
    /// machine gives a process.
    bool hasClientProcessQuery() const { return hasXRes_; }

signals:
    /// The X connection broke; sent once. The listed objects keep their last state.
    void connectionLost();

private:
    friend class X11RunningApplication;
    struct Reports;
    struct WindowRead;

    void start();
    void onSocketReadable();
    void onAboutToBlock();
    void drainEvents(bool readSocket);
    void handleEvent(const xcb_generic_event_t& event);
    void update();
    bool hasPendingWork() const;
    void runPass();
    void applyWindowRead(WindowRead& read);
    void resolveOwner(X11WindowRecord& record);
    void resolveIdentity(X11WindowRecord& record);
    std::optional<QString> sandboxAppId(qint32 processIdentifier);
    bool isThisMachine(const QString& host) const;
    void applyModel(Reports& reports);
    void emitReports(const Reports& reports);
    void onProcessEnded(qint32 processIdentifier);
    bool checkConnection();
    void hideInstance(const X11RunningApplication& app);
    bool terminateInstance(const X11RunningApplication& app);
    bool mayActOn(const X11RunningApplication& app) const;
    void detach(X11RunningApplication& app);
    static QString instanceKey(const X11WindowRecord& record);

    xcb_connection_t* connection_;
    xcb_connection_t* ownedConnection_ = nullptr;
    int screenNumber_;
    const DesktopEntryCatalog& catalog_;
    std::optional<QString> ownBundleIdentifier_;
    qint32 ownProcess_;
    QString hostName_;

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
    xcb_window_t activeWindow_ = XCB_NONE;
    xcb_window_t activeTransientFor_ = XCB_NONE;
    bool clientListDirty_ = true;
    bool activeDirty_ = true;
    bool activeTransientDirty_ = false;
    bool modelDirty_ = true;
    bool windowsPending_ = false;

    QList<std::shared_ptr<X11RunningApplication>> instances_;
    QHash<QString, std::shared_ptr<X11RunningApplication>> instancesByKey_;
    std::unordered_map<qint32, std::unique_ptr<ProcessExitWatch>> watches_;
    QHash<qint32, std::optional<QString>> sandboxAppIds_;
    QSet<quint32> endedClients_;

    std::unique_ptr<QSocketNotifier> notifier_;
    QMetaObject::Connection aboutToBlock_;
    quint64 requestCount_ = 0;
    bool lost_ = false;
    bool updating_ = false;
    bool updateQueued_ = false;
};

} // namespace lullwick
